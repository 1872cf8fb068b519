// Which ERP customer a shop person is: the CPF in either of its stored forms, else an e-mail only
// one fitting ERP customer holds; the same for a registered shop customer and for a guest's order.
#include "ImportFixture.h"

#include "sync/imports/ImportPhases.h"

#include <tuple>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

struct IdentityCase
{
    const char *name;
    /// ERP rows: (codigo, opcao, razao, cpf, email, id_internet)
    const char16_t *erpRows;
    /// The shop person's custom_field (member "3" is the CPF) and first name; the e-mail is
    /// pessoa@example.com, the last name Lima.
    const char16_t *customField;
    const char16_t *firstName;
    /// The ERP customer the person is found as; 0 for a new one.
    int found;
    /// What the log line about a near match names; empty when none is logged.
    const char16_t *nearMatch;
};

void PrintTo(const IdentityCase &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const IdentityCase identityCases[] = {
    {"CpfMaskedInErpDigitsInShop", u"(40, 'CLIENTE', 'JOSE LIMA', '123.456.789-01', 'outro@example.com', 0)",
     uR"({"3":"12345678901"})", u"José", 40, u""},
    {"CpfDigitsInErpMaskedInShop", u"(40, 'CLIENTE', 'JOSE LIMA', '12345678901', 'outro@example.com', 0)",
     uR"({"3":"123.456.789-01"})", u"José", 40, u""},
    {"CpfDigitsInErpAndShop", u"(40, 'CLIENTE', 'JOSE LIMA', '12345678901', NULL, 0)",
     uR"({"3":"12345678901"})", u"José", 40, u""},
    // A CPF decides alone: the e-mail finds nobody for a person who gives one.
    {"CpfBeforeEmail", u"(40, 'CLIENTE', 'JOSE LIMA', '111.111.111-11', 'pessoa@example.com', 0), "
                       "(41, 'CLIENTE', 'JOSE LIMA', '12345678901', 'outro@example.com', 0)",
     uR"({"3":"12345678901"})", u"José", 41, u""},
    {"CpfTheErpLacks", u"(40, 'CLIENTE', 'JOSE LIMA', NULL, 'pessoa@example.com', 0)",
     uR"({"3":"12345678901"})", u"José", 0, u""},
    {"EmailOfOneFittingCustomer", u"(40, 'CLIENTE', 'JOSE DA SILVA LIMA', NULL, 'pessoa@example.com', 0)",
     u"{}", u"José", 40, u""},
    // Case and accents folded on both sides; the mask of an empty CPF is no CPF.
    {"EmailNameFolded", u"(40, 'CLIENTE', 'joSÉ lima', '..-', 'PESSOA@example.com', NULL)",
     uR"({"3":""})", u"JOSE", 40, u""},
    {"EmailOfTwoCustomers", u"(40, 'CLIENTE', 'JOSE LIMA', NULL, 'pessoa@example.com', 0), "
                            "(41, 'CLIENTE', 'JOSE LIMA', NULL, 'pessoa@example.com', 0)",
     u"{}", u"José", 0, u"o ERP tem 2 clientes com o e-mail pessoa@example.com (40, 41)"},
    {"EmailOfACustomerWithCpf", u"(40, 'CLIENTE', 'JOSE LIMA', '111.111.111-11', 'pessoa@example.com', 0)",
     u"{}", u"José", 0, u"o cliente 40 do ERP tem o mesmo e-mail, mas tem CPF"},
    {"EmailOfACustomerLinkedToAnother", u"(40, 'CLIENTE', 'JOSE LIMA', NULL, 'pessoa@example.com', 77)",
     u"{}", u"José", 0, u"o cliente 40 do ERP tem o mesmo e-mail, mas está ligado ao cliente 77 da loja"},
    {"EmailOfAnotherName", u"(40, 'CLIENTE', 'MARIA LIMA', NULL, 'pessoa@example.com', 0)",
     u"{}", u"José", 0, u"o cliente 40 do ERP tem o mesmo e-mail, mas o nome MARIA LIMA não contém JOSE"},
    // Suppliers are never customers, not even near ones.
    {"EmailOfASupplier", u"(40, 'FORNECEDOR', 'JOSE LIMA', NULL, 'pessoa@example.com', 0)",
     u"{}", u"José", 0, u""},
};
// clang-format on

class CustomerIdentityTest : public ImportFixture, public ::testing::WithParamInterface<std::tuple<IdentityCase, bool>>
{
protected:
    const IdentityCase &identity() const { return std::get<0>(GetParam()); }
    bool guest() const { return std::get<1>(GetParam()); }

    /// The ERP customer the shop person ended up with, after the import of its kind.
    int importPerson()
    {
        const IdentityCase &c = identity();
        if (guest()) {
            addOrder(700, 0);
            shopExec(u"update oc_order set firstname = '%1', lastname = 'Lima', email = 'pessoa@example.com', "
                     "telephone = '16 99876-5432', custom_field = '%2', payment_address_1 = 'Rua das Flores', "
                     "payment_city = 'Franca', payment_zone_id = 1 where order_id = 700"_s
                         .arg(QString::fromUtf16(c.firstName), QString::fromUtf16(c.customField)));
            addTotal(700, u"total"_s, 100);
            addHistory(700, u"Forma de pagamento: Boleto"_s);
            receiveOrders(context());
            return erp.scalar(u"select cliente from pedido where id_integracao = 700"_s).toInt();
        }
        addCustomer(8, QString::fromUtf16(c.firstName), u"Lima"_s, QString::fromUtf16(c.customField));
        shopExec(u"update oc_customer set email = 'pessoa@example.com' where customer_id = 8"_s);
        addAddress(8, u"Rua Nova"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, u"{}"_s);
        receiveCustomers(context());
        return erp.scalar(u"select codigo from cliente where id_internet = 8"_s).toInt();
    }
};

} // namespace

TEST_P(CustomerIdentityTest, PersonIsFoundByCpfInEitherFormOrByAnEmailOnlyOneFittingCustomerHolds)
{
    const IdentityCase &c = identity();
    erp.exec(u"insert into cliente (codigo, opcao, razao, cpf, email, id_internet) values "_s
             + QString::fromUtf16(c.erpRows));
    const int before = erp.scalar(u"select count(*) from cliente"_s).toInt();
    const int highest = erp.scalar(u"select max(codigo) from cliente"_s).toInt();

    const int found = importPerson();

    const QString subject = guest() ? u"pedido 700 da loja"_s : u"cliente 8 da loja"_s;
    const QStringList nearLines = erp.rows(
        u"select descricao from log_monitor where descricao like '%cliente novo%'"_s);
    if (c.found) {
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s).toInt(), before);
        EXPECT_TRUE(nearLines.isEmpty()) << nearLines.join(u'\n').toStdString();
        return;
    }
    EXPECT_GT(found, highest) << "a customer of its own";
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s).toInt(), before + 1);
    if (QString::fromUtf16(c.nearMatch).isEmpty()) {
        EXPECT_TRUE(nearLines.isEmpty()) << nearLines.join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(nearLines.size(), 1) << nearLines.join(u'\n').toStdString();
    EXPECT_EQ(nearLines.constFirst(),
              u"%1: incluído como cliente novo no ERP (%2); %3"_s.arg(subject, QString::number(found),
                                                                      QString::fromUtf16(c.nearMatch)));
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomerIdentityTest,
                         ::testing::Combine(::testing::ValuesIn(identityCases), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string{std::get<0>(info.param).name}
                                    + (std::get<1>(info.param) ? "Guest" : "Registered");
                         });
