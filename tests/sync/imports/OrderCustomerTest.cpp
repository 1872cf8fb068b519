// Orders of guests (customer_id 0) and of shop customers the ERP has no link for: the ERP
// customer comes from the order's own fields, and later orders of the same person reuse it.
#include "ImportFixture.h"

#include "sync/imports/ImportPhases.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class OrderCustomerTest : public ImportFixture
{
protected:
    OrderCustomerTest()
    {
        // An unrelated ERP customer that holds the id_internet of a guest, and a supplier with the
        // e-mail the guests use: neither may take a guest's order.
        erp.exec(u"insert into cliente (codigo, opcao, razao, id_internet, email, cpf) values "
                 "(90, 'CLIENTE', 'ESTRANHO', 0, 'estranho@example.com', '111.111.111-11'), "
                 "(91, 'FORNECEDOR', 'FORNECEDOR', 0, 'maria@example.com', '987.654.321-00')"_s);
    }

    /// A paid order (boleto, 100.00) of @p customerId with the person's own fields.
    void addGuestOrder(int orderId, int customerId, const QString &email, const QString &customField)
    {
        addOrder(orderId, customerId);
        shopExec(u"update oc_order set firstname = 'Maria', lastname = 'da Silva', email = '%2', "
                 "telephone = '16 99876-5432', fax = '', custom_field = '%3', payment_company = 'Floricultura', "
                 "payment_address_1 = 'Rua das Flores', payment_address_2 = 'Jardim América', "
                 "payment_city = 'Ribeirão Preto', payment_postcode = '14020260', payment_country = 'Brasil', "
                 "payment_zone_id = 1, payment_custom_field = '{\"1\":\"45\",\"4\":\"casa 2\"}' "
                 "where order_id = %1"_s.arg(orderId)
                     .arg(email, customField));
        addTotal(orderId, u"total"_s, 100);
        addHistory(orderId, u"Forma de pagamento: Boleto"_s);
    }

    QString clienteOf(int orderId)
    {
        return erp.scalar(u"select cliente from pedido where id_integracao = %1"_s.arg(orderId));
    }
};

} // namespace

TEST_F(OrderCustomerTest, GuestOrderGetsACustomerMadeFromItsOwnFields)
{
    addGuestOrder(700, 0, u"maria@example.com"_s, uR"({"3":"98765432100"})"_s);

    receiveOrders(context());

    const QString codigo = clienteOf(700);
    EXPECT_NE(codigo, u"0"_s);
    EXPECT_NE(codigo, u"90"_s);
    EXPECT_NE(codigo, u"91"_s);
    const QString where = u"from cliente where codigo = "_s + codigo;
    EXPECT_EQ(rowOf(erp,
                    u"empresa, data, id_internet, razao, fantasia, ativo, opcao, cpf, email, fone1, fax, "
                    "criador, usuario, consum_final, origem_clie, simples, importado, tipo"_s,
                    where),
              u"1|2026-11-20|0|MARIA DA SILVA|MARIA DA SILVA|S|CLIENTE|987.654.321-00|maria@example.com|"
              "(16) 9-9876-5432|(00) 0000-0000|1|1|S|28|0|S|1"_s);
    EXPECT_EQ(rowOf(erp,
                    u"endereco, numero, complemento, cep, observacao, endereco_e, numero_e, complemento_e, "
                    "cep_e"_s,
                    where),
              u"Rua das Flores|45|casa 2|14020-260|Floricultura|Rua das Flores|45|casa 2|14020-260"_s);
    EXPECT_EQ(erp.scalar(u"select concat_ws('|', b.NOME, c.NOME, c.UF, p.NOME, b2.NOME, c2.NOME) from cliente "
                         "join BAIRRO b on b.codigo = cliente.bairro join CIDADE c on c.codigo = cliente.cidade "
                         "join PAIS p on p.codigo = cliente.pais join BAIRRO b2 on b2.codigo = cliente.bairro_e "
                         "join CIDADE c2 on c2.codigo = cliente.cidade_e where cliente.codigo = "_s
                         + codigo),
              u"JARDIM AMeRICA|RIBEIRaO PRETO|SP|BRASIL|JARDIM AMeRICA|RIBEIRaO PRETO"_s);
    EXPECT_EQ(rowOf(erp, u"razao, id_internet"_s, u"from cliente where codigo = 90"_s), u"ESTRANHO|0"_s);
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order"_s), u"S"_s);
}

// The rule: a CPF in the order decides alone (the same CPF reuses, another CPF is another person);
// without one the e-mail decides, when its one holder has no CPF; with neither the order gets a
// customer of its own. Only ERP
// customers (opcao "CLIENTE") are reused. A shop customer the ERP does not know yet gets its
// shop id in id_internet, so its later orders find the same customer.
TEST_F(OrderCustomerTest, LaterOrdersOfTheSamePersonReuseItsCustomer)
{
    addGuestOrder(700, 0, u"maria@example.com"_s, uR"({"3":"98765432100"})"_s);
    addGuestOrder(701, 0, u"outro@example.com"_s, uR"({"3":"987.654.321-00"})"_s);
    addGuestOrder(702, 0, u"maria@example.com"_s, u""_s);
    addGuestOrder(703, 0, u"MARIA@example.com"_s, uR"({"3":""})"_s);
    addGuestOrder(704, 0, u"maria@example.com"_s, uR"({"3":"12312312399"})"_s);
    addGuestOrder(705, 0, u""_s, u""_s);
    addGuestOrder(706, 0, u""_s, u""_s);
    addGuestOrder(707, 999, u"joao@example.com"_s, u""_s);
    addGuestOrder(708, 999, u"joao.novo@example.com"_s, u""_s);
    addGuestOrder(709, 0, u"ana@example.com"_s, u""_s);
    addGuestOrder(710, 0, u"ANA@example.com"_s, uR"({"3":""})"_s);

    receiveOrders(context());

    const QString maria = clienteOf(700);
    EXPECT_EQ(clienteOf(701), maria) << "same CPF";
    EXPECT_NE(clienteOf(702), maria) << "no CPF, and the e-mail's one holder has a CPF";
    EXPECT_NE(clienteOf(703), clienteOf(702)) << "no CPF, and the e-mail has two holders now";
    EXPECT_EQ(clienteOf(710), clienteOf(709)) << "no CPF, the e-mail of one customer without CPF, in other case";
    const QString otherCpf = clienteOf(704);
    EXPECT_NE(otherCpf, maria) << "another CPF is another person";
    EXPECT_NE(clienteOf(705), clienteOf(706)) << "nothing to tell them apart";
    const QString joao = clienteOf(707);
    EXPECT_EQ(clienteOf(708), joao) << "found through its shop id";
    EXPECT_EQ(rowOf(erp, u"id_internet, email"_s, u"from cliente where codigo = "_s + joao), u"999|joao@example.com"_s);

    const QString ids = erp.scalar(u"select group_concat(distinct cliente order by cliente) from pedido"_s);
    EXPECT_EQ(ids.split(u',').size(), 8) << ids.toStdString();
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where cliente in (0, 90, 91)"_s), u"0"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"10"_s);
    EXPECT_EQ(shop.scalar(u"select group_concat(distinct sincronizado) from oc_order"_s), u"S"_s);
}
