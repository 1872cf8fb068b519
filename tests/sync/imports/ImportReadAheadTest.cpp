// The customer and order imports that read the shop's rows ahead for a chunk of customers or orders
// leave both databases exactly as the imports that read them one by one: the same random shop
// (fixed seed) is imported each way in its own pair of databases, over rounds of changes, and
// full dumps of both databases are compared after every round.
#include "DatabaseDump.h"
#include "QtPrinters.h"
#include "SyncSetup.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "sync/imports/ImportPhases.h"
#include "sync/run/RunContext.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <random>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}

/// One way of importing: its own databases and core.
struct Way
{
    explicit Way(bool rowByRow)
        : rowByRow{rowByRow}
    {}

    /// Customers, then orders, as a run does; the error that ended them, if any.
    QString import(ShopMode mode, bool portable, int chunk)
    {
        setup.cad.con.setPortable(portable);
        setup.cad.con_externo.setPortable(portable);
        RunContext &run = setup.context(mode);
        run.options.importRowByRow = rowByRow;
        run.options.importChunk = chunk;
        const quint64 shop0 = setup.cad.con_externo.statementCount();
        QString error;
        try {
            receiveCustomers(run);
            receiveOrders(run);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        shopStatements = setup.cad.con_externo.statementCount() - shop0;
        return error;
    }

    bool rowByRow;
    quint64 shopStatements{0};
    SyncSetup setup;
};

struct ImportCase
{
    const char *name;
    ShopMode mode;
    bool portable; ///< both links speak to their servers as to MySQL servers
};

class ImportReadAheadTest : public ::testing::TestWithParam<ImportCase>
{
protected:
    ImportReadAheadTest()
    {
        erp(u"insert into parametros (empresa, boleto, cartao_avista, deposito, condicao, historico_venda) "
            "values (1, 11, 12, 13, 20, 7);"
            "insert into parametros_producao (empresa) values (1);"
            "insert into condicao (codigo, empresa, ativo) values (20, 1, 'S'), (21, 1, 'S'), (22, 1, 'S'), "
            "(23, 1, 'N'), (24, 1, 'S');"
            "insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10), (21, 1, 30), (21, 2, 30), "
            "(21, 3, 30), (23, 1, 30), (23, 2, 30), (24, 1, 15), (24, 2, 20);"
            "insert into PAIS (NOME) values ('BRASIL');"
            "insert into BAIRRO (empresa, NOME) values (1, 'CENTRO');"
            "insert into CIDADE (empresa, NOME, UF) values (1, 'FRANCA', 'SP')"_s);
        shop(u"insert into oc_country (country_id, name) values (1, 'Brasil'), (2, 'Portugal');"
             "insert into oc_zone (zone_id, country_id, name, code) values (1, 1, 'São Paulo', 'SP'), "
             "(2, 1, 'Minas Gerais', 'MG'), (3, 2, 'Lisboa', 'LX');"
             // The program's products, but for a few made in the shop, whose orders are held.
             "insert into oc_product (product_id, produto) select seq, if(seq % 50 = 0, null, seq) "
             "from seq_1_to_500"_s);
    }

    void erp(const QString &sql)
    {
        reference.setup.erp.exec(sql);
        ahead.setup.erp.exec(sql);
    }
    /// As the shop software writes: columns left out take their type's empty value.
    void shop(const QString &sql)
    {
        const QString statement = u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"_s + sql;
        reference.setup.shop.exec(statement);
        ahead.setup.shop.exec(statement);
    }

    int pick(int below) { return std::uniform_int_distribution<int>{0, below - 1}(random); }

    QString word()
    {
        static const QStringList words{u"Ana"_s,    u"Açaí"_s,     u"da serra"_s,  u"Lima"_s,      u"José"_s,
                                       u"O'Neil"_s, u"Souza"_s,    u"Conceição"_s, u"Vila Nova"_s, u"Centro"_s,
                                       u"Franca"_s, u"Batatais"_s, u"São José"_s};
        return words[pick(static_cast<int>(words.size()))];
    }

    /// A CPF from a small pool, so that some shop customers share one; sometimes none.
    QString cpfMember()
    {
        const int n = pick(12);
        if (n == 0)
            return {};
        return u"\"3\":\"%1\","_s.arg(QString::number(n).repeated(11).left(11));
    }

    QString address(int customerId)
    {
        return u"(%1, %2, %3, %4, %5, %6, %7, %8, %9)"_s.arg(customerId)
            .arg(quoted(pick(3) ? QString{} : u"Empresa "_s + word()), quoted(u"Rua "_s + word()), quoted(word()),
                 quoted(word()), quoted(u"144%1"_s.arg(pick(100000), 5, 10, QChar{u'0'})))
            .arg(1 + pick(2))
            .arg(1 + pick(3))
            .arg(quoted(u"{\"1\":\"%1\",\"4\":\"casa %2\"}"_s.arg(pick(900)).arg(pick(5))));
    }

    /// @p count shop customers from @p first on, in both languages, with none to three addresses
    /// each, the addresses of all of them written in a random order; some known to the ERP by CPF
    /// (masked or digits alone), some sharing an e-mail, so that one row's write changes what the
    /// lookup of a later row of its page finds.
    void addCustomers(int first, int count)
    {
        QStringList customers;
        QStringList addresses;
        for (int id = first; id < first + count; ++id) {
            const QString custom = u"{%1\"2\":\"%2\"}"_s.arg(cpfMember(),
                                                             u"1990-01-%1"_s.arg(1 + pick(28), 2, 10, QChar{u'0'}));
            customers << u"(%1, %2, %3, %4, %5, %6, %7, %8, '2026-11-%9 08:15:00')"_s.arg(id)
                             .arg(pick(5) ? 1 : 2)
                             .arg(quoted(word()), quoted(word()),
                                  quoted(pick(3) ? u"c%1@example.com"_s.arg(id) : u"casa%1@example.com"_s.arg(pick(3))),
                                  quoted(u"(16) 3322-%1"_s.arg(1000 + pick(9000))),
                                  quoted(pick(2) ? u""_s : u"016 1234-5678"_s), quoted(pick(10) ? custom : QString{}))
                             .arg(1 + pick(28), 2, 10, QChar{u'0'});
            for (int a = pick(4); a > 0; --a)
                addresses << address(id);
        }
        std::shuffle(addresses.begin(), addresses.end(), random);
        shop(u"insert into oc_customer (customer_id, language_id, firstname, lastname, email, telephone, fax, "
             "custom_field, date_added) values "_s
             + customers.join(u", "_s));
        if (!addresses.isEmpty())
            shop(u"insert into oc_address (customer_id, company, address_1, address_2, city, postcode, country_id, "
                 "zone_id, custom_field) values "_s
                 + addresses.join(u", "_s));
        erp(u"insert into cliente (empresa, opcao, razao, cpf) values (1, 'CLIENTE', 'JA CLIENTE', '333.333.333-33'), "
            "(1, 'FORNECEDOR', 'FORNECEDOR', '444.444.444-44'), (1, 'CLIENTE', 'SEM MASCARA', '55555555555')"_s);
    }

    /// A payment comment: boleto, or card with a number of instalments that some condition has or
    /// none has; sometimes with other lines and a second payment line that takes over.
    QString comment()
    {
        static const QStringList lines{u"Forma de pagamento: Boleto Bancário"_s,
                                       u"Forma de pagamento: Cartão de Crédito\nParcelado em 3x sem juros"_s,
                                       u"Forma de pagamento: Cartão de Crédito\nParcelado em 2x"_s,
                                       u"Forma de pagamento: Cartão de Crédito\nParcelado em 5x"_s,
                                       u"Forma de pagamento: Cartão de Crédito"_s};
        QString text = lines[pick(static_cast<int>(lines.size()))];
        if (pick(4) == 0)
            text = u"Pedido recebido\r\n"_s + text + u"\r\nObrigado"_s;
        return text;
    }

    /// @p count shop orders from @p first on, of guests, of imported and of unknown customers, in
    /// both languages, with totals (shipping or total sometimes missing), none to four items and
    /// payment comments; some of them already in the ERP.
    void addOrders(int first, int count, int customers)
    {
        QStringList orders;
        QStringList totals;
        QStringList items;
        QStringList history;
        for (int id = first; id < first + count; ++id) {
            const int kind = pick(10);
            const int customerId = kind < 3 ? 0 : kind < 9 ? 1 + pick(customers) : 9000 + id;
            const QString custom = kind < 3 && pick(2)
                                       ? u"{\"3\":\"%1\"}"_s.arg(QString::number(1 + pick(11)).repeated(11).left(11))
                                       : u"{}"_s;
            const int day = 1 + pick(28);
            const int hour = 10 + pick(10);
            orders << u"(%1, %2, %3, %4, %5, %6, %7, %8, %9, "_s.arg(id)
                              .arg(customerId)
                              .arg(pick(6) ? 1 : 2)
                              .arg(quoted(word()), quoted(word()),
                                   quoted(pick(4) ? u"g%1@example.com"_s.arg(pick(20)) : QString{}),
                                   quoted(u"(11) 9%1"_s.arg(pick(100000000))), quoted(custom),
                                   quoted(u"Entrega "_s + word()))
                          + u"%1, %2, %3, %4, %5, %6, %7, '2026-11-%8 %9:05:09', '2026-11-28 10:00:00', 1)"_s
                                .arg(quoted(pick(2) ? u"Loja "_s + word() : QString{}), quoted(u"Rua "_s + word()),
                                     quoted(word()), quoted(pick(2) ? word() : u"Cidade %1"_s.arg(id)),
                                     quoted(u"14400-000"_s))
                                .arg(1 + pick(2))
                                .arg(pick(5)) // zone 0 and 4 are unknown to the shop
                                .arg(day, 2, 10, QChar{u'0'})
                                .arg(hour);
            const double sub = 10 + pick(50000) / 100.0;
            const double shipping = pick(3) ? pick(3000) / 100.0 : 0;
            if (shipping > 0)
                totals << u"(%1, 'shipping', 'Frete', %2, 2)"_s.arg(id).arg(shipping, 0, 'f', 2);
            totals << u"(%1, %2, 'Sub-Total', %3, 1)"_s.arg(id)
                          .arg(pick(5) ? u"'sub_total'"_s : u"'SUB_TOTAL'"_s)
                          .arg(sub, 0, 'f', 2);
            if (pick(12))
                totals << u"(%1, 'total', 'Total', %2, 9)"_s.arg(id).arg(sub + shipping, 0, 'f', 4);
            for (int i = pick(5); i > 0; --i)
                items << u"(%1, %2, 'Produto', %3, %4, %5)"_s.arg(id)
                             .arg(1 + pick(500))
                             .arg(1 + pick(4))
                             .arg(pick(10000) / 100.0, 0, 'f', 2)
                             .arg(pick(40000) / 100.0, 0, 'f', 2);
            if (pick(3) == 0)
                history << u"(%1, 'Aguardando')"_s.arg(id);
            history << u"(%1, %2)"_s.arg(id).arg(quoted(comment()));
            // Some already in the ERP: imported (open or cancelled since), or an id the shop
            // handed out again for an order of another date.
            const int held = pick(12);
            if (held < 3)
                erp(u"insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, status, "
                    "sincronizado, data, hora) values (%1, %1, 1, 1, 1, '%2', 0, '2026-%3-%4', '%5:05:09')"_s.arg(id)
                        .arg(held == 1 ? u"C"_s : u"A"_s)
                        .arg(held == 2 ? 10 : 11)
                        .arg(day)
                        .arg(hour));
        }
        // Items and history of all orders mixed, as an edited shop writes them.
        std::shuffle(items.begin(), items.end(), random);
        std::shuffle(history.begin(), history.end(), random);
        shop(
            u"insert into oc_order (order_id, customer_id, language_id, firstname, lastname, email, telephone, "
            "custom_field, shipping_method, payment_company, payment_address_1, payment_address_2, payment_city, "
            "payment_postcode, payment_country_id, payment_zone_id, date_added, date_modified, order_status_id) values "_s
            + orders.join(u", "_s));
        shop(u"insert into oc_order_total (order_id, code, title, value, sort_order) values "_s + totals.join(u", "_s));
        if (!items.isEmpty())
            shop(u"insert into oc_order_product (order_id, product_id, name, quantity, price, total) values "_s
                 + items.join(u", "_s));
        shop(u"insert into oc_order_history (order_id, comment) values "_s + history.join(u", "_s));
    }

    /// Both ways import; they end the same way, and both databases agree in full afterwards.
    void importBoth(const char *round)
    {
        SCOPED_TRACE(round);
        const ImportCase &c = GetParam();
        const QString referenceError = reference.import(c.mode, c.portable, 7);
        const QString aheadError = ahead.import(c.mode, c.portable, 7);
        EXPECT_EQ(aheadError, referenceError);
        EXPECT_LT(ahead.shopStatements, reference.shopStatements);
        // The log's rows must agree, not the instants the server wrote them at.
        erp(u"update log_monitor set data = '2026-01-01', hora = '00:00:00'"_s);
        const QStringList erpReference = dumpDatabase(reference.setup.erp);
        EXPECT_EQ(firstDifference(dumpDatabase(reference.setup.shop), dumpDatabase(ahead.setup.shop)), QString{})
            << "shop";
        EXPECT_EQ(firstDifference(erpReference, dumpDatabase(ahead.setup.erp)), QString{}) << "ERP";
    }

    std::mt19937 random{20261213};
    Way reference{true};
    Way ahead{false};
};

} // namespace

TEST_P(ImportReadAheadTest, LeavesBothDatabasesAsTheImportRowByRow)
{
    addCustomers(1, 40);
    addOrders(1000, 60, 45);
    importBoth("first import");
    ASSERT_GT(reference.setup.erp.scalar(u"select count(*) from items_pedido"_s).toInt(), 40);
    ASSERT_GT(reference.setup.erp.scalar(u"select count(*) from cliente where id_internet > 0"_s).toInt(), 20);

    // Customers and orders edited in the shop come again, with new ones among them.
    shop(u"update oc_customer set sincronizado = 'N', firstname = concat(firstname, ' B') where customer_id % 3 = 0;"
         "insert into oc_address (customer_id, address_1, address_2, city, postcode, country_id, zone_id, "
         "custom_field) select customer_id, 'Rua Nova', 'Bairro Novo', 'Cidade Nova', '14400', 1, 2, '{}' "
         "from oc_customer where customer_id % 6 = 0;"
         "update oc_order set sincronizado = 'N', date_modified = '2026-11-29 10:00:00' where order_id % 4 = 0;"
         "insert into oc_order_product (order_id, product_id, name, quantity, price, total) "
         "select order_id, 7, 'Novo', 1, 5, 5 from oc_order where order_id % 8 = 0"_s);
    addCustomers(41, 15);
    addOrders(1060, 25, 55);
    importBoth("second import");

    if (GetParam().mode == ShopMode::OpenCart) {
        // An order whose payment the import cannot read, in the middle of a chunk: both stop at it
        // with the same error, the orders before it imported.
        addOrders(1100, 12, 55);
        shop(u"update oc_order_history set comment = 'Forma de pagamento: Pix' where order_id = 1105;"
             "update oc_order set language_id = 1 where order_id = 1105"_s);
        erp(u"delete from pedido where id_integracao = 1105"_s);
        importBoth("an order that fails");
        EXPECT_EQ(reference.setup.shop.scalar(u"select sincronizado from oc_order where order_id = 1105"_s), u"N"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportReadAheadTest,
                         ::testing::Values(ImportCase{"OpenCart", ShopMode::OpenCart, false},
                                           ImportCase{"WordPress", ShopMode::WordPress, false},
                                           ImportCase{"OpenCartPortable", ShopMode::OpenCart, true}),
                         [](const auto &info) { return std::string{info.param.name}; });
