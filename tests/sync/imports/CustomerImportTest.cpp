// The customer import: each shop customer becomes or updates one ERP customer, keeping what the shop lacks.
#include "ImportFixture.h"

#include "sync/imports/ImportPhases.h"
#include "text/Error.h"

#include <QCoreApplication>
#include <QScopeGuard>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

std::string modeName(const ::testing::TestParamInfo<ShopMode> &info)
{
    return info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress";
}

// Helpers that read back what an import wrote, keyed by the shop customer id that the ERP row
// stores in id_internet.
class ImportCustomerTest : public ImportFixture
{
protected:
    // The expected strings in these tests join the columns with '|' and show SQL NULL as NULL, so
    // an empty string and a NULL column read differently.
    QString cliente(const QString &columns, int idInternet)
    {
        return rowOf(erp, columns, u"from cliente where id_internet = %1"_s.arg(idInternet));
    }
    // The import sets this flag to S for a customer it has taken in; a customer that failed keeps
    // N, so a later run handles it again.
    QString shopFlag(int customerId)
    {
        return shop.scalar(u"select sincronizado from oc_customer where customer_id = %1"_s.arg(customerId));
    }
    /// Names behind the reference codes: bairro, cidade, UF, pais, bairro_e, cidade_e.
    QString referenceNames(int idInternet)
    {
        // Left joins keep the row when a reference code is missing or unknown; that part then
        // reads 'NULL' instead of the whole result going empty. The UF comes only from the main
        // address's city.
        return erp.scalar(
            u"select concat_ws('|', ifnull(b.NOME, 'NULL'), ifnull(c.NOME, 'NULL'), ifnull(c.UF, 'NULL'), "
            "ifnull(p.NOME, 'NULL'), ifnull(b2.NOME, 'NULL'), ifnull(c2.NOME, 'NULL')) from cliente "
            "left join BAIRRO b on b.codigo = cliente.bairro left join CIDADE c on c.codigo = cliente.cidade "
            "left join PAIS p on p.codigo = cliente.pais left join BAIRRO b2 on b2.codigo = cliente.bairro_e "
            "left join CIDADE c2 on c2.codigo = cliente.cidade_e where id_internet = %1"_s.arg(idInternet));
    }
};

// Each test of this fixture runs once per ShopMode.
class ImportCustomerModeTest : public ImportCustomerTest, public ::testing::WithParamInterface<ShopMode>
{};

} // namespace

// With no ERP row holding its CPF, the shop customer becomes a new ERP customer, and its first
// address fills the main columns while the second fills the delivery (_e) columns.
TEST_F(ImportCustomerTest, NewCustomerIsInsertedWithBothAddressesAndFoldedName)
{
    // In custom_field, member "3" is the CPF, given here already masked, and "2" is the birth
    // date.
    addCustomer(7, u"Açaí"_s, u"da serra"_s, uR"({"3":"123.456.789-01","2":"15/04/1990"})"_s);
    // The address custom field gives the number in member "1" and the complement in "4"; the last
    // argument lands in observacao, as the expected row below shows.
    addAddress(7, u"Rua Um"_s, u"Jardim América"_s, u"Ribeirão Preto"_s, u"14020260"_s,
               uR"({"1":"120","4":"apto 3"})"_s, u"Loja Açaí"_s);
    addAddress(7, u"Rua Dois"_s, u"Centro"_s, u"São Paulo"_s, u"01001000"_s, uR"({"1":"9"})"_s);

    // OpenCart mode, where the birth date member is not read, so nascimento stays NULL.
    receiveCustomers(context(ShopMode::OpenCart));

    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"1"_s);
    // razao and fantasia both come from the first and last names; fone1, fax and the e-mail are
    // the fixture's defaults for customer 7.
    EXPECT_EQ(cliente(u"empresa, data, razao, fantasia, ativo, opcao, nascimento, cpf, fone1, fone2, fax, email, "
                      "criador, usuario, consum_final, origem_clie, simples, importado, tipo"_s,
                      7),
              u"1|2026-11-02|AcAi DA SERRA|AcAi DA SERRA|S|CLIENTE|NULL|123.456.789-01|(16) 3322-1100|NULL|"
              "(16) 3322-1199|cliente7@example.com|1|1|S|28|0|S|1"_s);
    // The CEP is stored masked: 14020260 becomes 14020-260.
    EXPECT_EQ(cliente(u"endereco, numero, complemento, cep, observacao"_s, 7),
              u"Rua Um|120|apto 3|14020-260|Loja Açaí"_s);
    // The second address has no "4" member, so complemento_e is empty rather than NULL.
    EXPECT_EQ(cliente(u"endereco_e, numero_e, complemento_e, cep_e"_s, 7), u"Rua Dois|9||01001-000"_s);
    EXPECT_EQ(referenceNames(7), u"JARDIM AMeRICA|RIBEIRaO PRETO|SP|BRASIL|CENTRO|SaO PAULO"_s);
    EXPECT_EQ(shopFlag(7), u"S"_s);
    // One customer to import, so the progress view's maximum and its final position are both 1.
    EXPECT_EQ(view.maximum, 1);
    EXPECT_EQ(view.position, 1);
    EXPECT_TRUE(view.messages().contains(u"Recebendo clientes..."_s));
}

TEST_P(ImportCustomerModeTest, CustomerHoldingTheCpfIsUpdatedKeepingItsIdentity)
{
    // An existing ERP customer with the masked CPF, linked to shop customer 3; shop customer 8
    // gives the same CPF as bare digits, and that alone must find this row.
    erp.exec(u"insert into cliente (codigo, empresa, data, razao, fantasia, criador, usuario, opcao, cpf, id_internet, "
             "fone2, nascimento, email, endereco) values (40, 5, '2020-01-01', 'FULANO ANTIGO', 'FULANO', 9, 9, "
             "'CLIENTE', '123.456.789-01', 3, '(11) 1111-1111', '01/01/1980', 'antigo@example.com', 'Rua Velha')"_s);
    addCustomer(8, u"Novo"_s, u"Nome"_s, uR"({"3":"12345678901","2":"15/04/1990"})"_s);
    addAddress(8, u"Rua Nova"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, u"{}"_s);

    receiveCustomers(context(GetParam()));

    // Found, not inserted: the ERP still holds only the one row.
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"1"_s);
    // What the shop does not send stays: fone2 always, the birth date unless WordPress mode reads one.
    const QString birth = GetParam() == ShopMode::WordPress ? u"15/04/1990"_s : u"01/01/1980"_s;
    // codigo, empresa, data, razao, fantasia, criador and usuario keep their ERP values, and the
    // CPF keeps its stored mask; the e-mail and street come from the shop, and the row is now
    // linked to customer 8.
    EXPECT_EQ(cliente(u"codigo, empresa, data, razao, fantasia, criador, usuario, cpf, email, endereco, fone2, "
                      "nascimento"_s,
                      8),
              u"40|5|2020-01-01|FULANO ANTIGO|FULANO|9|9|123.456.789-01|cliente8@example.com|Rua Nova|"
              "(11) 1111-1111|"_s
                  + birth);
    EXPECT_EQ(shopFlag(8), u"S"_s);
}

// The CPF chooses one ERP customer; its update leaves every other row holding that CPF alone,
// suppliers and a second customer included.
TEST_P(ImportCustomerModeTest, CpfUpdateChangesOnlyTheCustomerItChose)
{
    // Three rows share the CPF: supplier 30 and customers 40 and 41, each with distinct e-mails
    // and streets so that any change shows.
    erp.exec(u"insert into cliente (codigo, opcao, cpf, email, id_internet, endereco) values "
             "(30, 'FORNECEDOR', '123.456.789-01', 'fornecedor@example.com', NULL, 'Rua do Fornecedor'), "
             "(40, 'CLIENTE', '123.456.789-01', 'antigo@example.com', 3, 'Rua Velha'), "
             "(41, 'CLIENTE', '123.456.789-01', 'outro@example.com', 4, 'Rua Outra')"_s);
    addCustomer(8, u"Novo"_s, u"Nome"_s, uR"({"3":"12345678901"})"_s);
    addAddress(8, u"Rua Nova"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, u"{}"_s);

    receiveCustomers(context(GetParam()));

    // Only row 40 takes the shop's link, e-mail and street; the supplier and the second customer
    // read exactly as inserted.
    EXPECT_EQ(erp.scalar(u"select group_concat(concat_ws('|', codigo, ifnull(id_internet, 'NULL'), email, endereco) "
                         "order by codigo separator ';') from cliente"_s),
              u"30|NULL|fornecedor@example.com|Rua do Fornecedor;40|8|cliente8@example.com|Rua Nova;"
              "41|4|outro@example.com|Rua Outra"_s);
}

// modeName suffixes each test name with OpenCart or WordPress.
INSTANTIATE_TEST_SUITE_P(Modes, ImportCustomerModeTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                         modeName);

// Rows without a value of their own must not show the previous customer's: birth date (no member,
// or OpenCart mode), fone2, and the address of a customer without addresses, on insert and update.
TEST_P(ImportCustomerModeTest, NothingCarriesOverFromTheCustomerBefore)
{
    // Customer 1 has everything; customer 2 has no birth member and no address; customer 3 gives
    // an empty birth member and matches the ERP row inserted below.
    addCustomer(1, u"Primeiro"_s, u"Cliente"_s, uR"({"3":"11111111111","2":"15/04/1990"})"_s);
    addAddress(1, u"Rua Um"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"10","4":"casa"})"_s, u"Firma"_s);
    addCustomer(2, u"Segundo"_s, u"Cliente"_s, uR"({"3":"22222222222"})"_s);
    addCustomer(3, u"Terceiro"_s, u"Cliente"_s, uR"({"3":"33333333333","2":""})"_s);
    // The ERP row holds customer 3's CPF masked, with a birth date, fone2 and a street the shop
    // does not send.
    erp.exec(u"insert into cliente (opcao, cpf, nascimento, fone2, endereco) "
             "values ('CLIENTE', '333.333.333-33', '01/01/1980', '(11) 1111-1111', 'Rua Velha')"_s);

    receiveCustomers(context(GetParam()));

    // Only WordPress mode reads the birth member; in OpenCart mode the column stays NULL.
    const QString birth = GetParam() == ShopMode::WordPress ? u"15/04/1990"_s : u"NULL"_s;
    const QString columns = u"nascimento, fone2, endereco, numero, complemento, observacao, endereco_e"_s;
    // With a single address, the delivery street repeats the main one.
    EXPECT_EQ(cliente(columns, 1), birth + u"|NULL|Rua Um|10|casa|Firma|Rua Um"_s);
    // Customer 2, inserted right after customer 1, gets NULL birth date and fone2 and empty
    // address columns, none of customer 1's values.
    EXPECT_EQ(cliente(columns, 2), u"NULL|NULL|||||"_s);
    // An update keeps the stored values the shop has none for, its address included.
    EXPECT_EQ(cliente(columns, 3), u"01/01/1980|(11) 1111-1111|Rua Velha|NULL|NULL|NULL|NULL"_s);
}

TEST_P(ImportCustomerModeTest, CustomersOfEveryLanguageAreImported)
{
    // LINGUAGEM chooses the descriptions written, never which customers come in.
    settings.linguagem = 2;
    // The two customers differ in the fifth argument, 1 and 2, while the configured language is 2.
    addCustomer(1, u"Um"_s, u"Idioma"_s, uR"({"3":"11111111111"})"_s, 1);
    addCustomer(2, u"Dois"_s, u"Idioma"_s, uR"({"3":"22222222222"})"_s, 2);

    receiveCustomers(context(GetParam()));

    EXPECT_EQ(erp.scalar(u"select group_concat(id_internet order by id_internet) from cliente"_s), u"1,2"_s);
    EXPECT_EQ(shopFlag(1), u"S"_s);
    EXPECT_EQ(shopFlag(2), u"S"_s);
}

namespace {

// One row of expected values for a customer with zero or one address.
struct AddressCase
{
    const char *name;
    int addresses; ///< how many of the two addresses below the customer has
    // Expected main address columns: endereco, numero, complemento, cep and observacao, joined
    // with '|'.
    const char16_t *main;
    // Expected delivery columns: endereco_e, numero_e, complemento_e and cep_e.
    const char16_t *second;
    // Expected result of referenceNames.
    const char16_t *names;
};

class ImportCustomerAddressTest : public ImportCustomerTest, public ::testing::WithParamInterface<AddressCase>
{};

} // namespace

TEST_P(ImportCustomerAddressTest, AddressColumnsFollowTheAddressRows)
{
    addCustomer(9, u"Sem"_s, u"Endereco"_s, uR"({"3":"99999999999"})"_s);
    // Only zero or one address is ever added, so any positive count means the single address.
    if (GetParam().addresses > 0)
        addAddress(9, u"Rua Um"_s, u"Vila Nova"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"5","4":"fundos"})"_s,
                   u"Firma"_s);

    receiveCustomers(context());

    EXPECT_EQ(cliente(u"endereco, numero, complemento, cep, observacao"_s, 9), QString::fromUtf16(GetParam().main));
    EXPECT_EQ(cliente(u"endereco_e, numero_e, complemento_e, cep_e"_s, 9), QString::fromUtf16(GetParam().second));
    EXPECT_EQ(referenceNames(9), QString::fromUtf16(GetParam().names));
    // The second lookups of the same names find the rows the first ones created.
    EXPECT_EQ(erp.scalar(u"select count(*) from BAIRRO"_s), u"1"_s);
    // Both addresses look up the same neighbourhood and city, so each table ends with one row; in
    // NoAddress the two empty names also share one row each.
    EXPECT_EQ(erp.scalar(u"select count(*) from CIDADE"_s), u"1"_s);
}

// In NoAddress the CEP reads "-", the mask applied to an empty CEP, and the country reads NULL.
INSTANTIATE_TEST_SUITE_P(Cases, ImportCustomerAddressTest,
                         ::testing::Values(AddressCase{"OneAddressServesAsBoth", 1, u"Rua Um|5|fundos|14400-000|Firma",
                                                       u"Rua Um|5|fundos|14400-000",
                                                       u"VILA NOVA|FRANCA|SP|BRASIL|VILA NOVA|FRANCA"},
                                           // Empty names are looked up (and created) as such; no country has one.
                                           AddressCase{"NoAddress", 0, u"|||-|", u"|||-", u"|||NULL||"}),
                         [](const auto &info) { return std::string{info.param.name}; });

// An ERP customer the import finds keeps what the shop does not give: its notes once they hold
// text, a phone, fax or e-mail the shop leaves empty, and its whole address unless the shop's has a
// street, which then replaces every part of it.
TEST_F(ImportCustomerTest, UpdateKeepsWhatTheShopDoesNotGive)
{
    // Old reference rows 5 and 6 plus three customers whose notes differ: text (40), empty (41)
    // and NULL (42). Their CPFs are masked or bare so that each shop customer matches one row
    // through the other form.
    erp.exec(u"insert into BAIRRO (codigo, NOME) values (5, 'VELHO');"
             "insert into CIDADE (codigo, NOME, UF) values (6, 'VELHA', 'MG');"
             "insert into cliente (codigo, opcao, cpf, observacao, fone1, fax, email, endereco, numero, complemento, "
             "cep, bairro, cidade) values "
             "(40, 'CLIENTE', '111.111.111-11', 'Cliente desde 2015; só boleto', '(16) 1111-1111', '(16) 1111-1112', "
             "'antigo1@example.com', 'Rua Velha', '1', 'apto 1', '14000-001', 5, 6), "
             "(41, 'CLIENTE', '22222222222', '', '(16) 2222-2222', '(16) 2222-2223', 'antigo2@example.com', "
             "'Rua Velha', '2', 'apto 2', '14000-002', 5, 6), "
             "(42, 'CLIENTE', '333.333.333-33', NULL, '(16) 3333-3333', NULL, 'antigo3@example.com', 'Rua Velha', "
             "'3', 'apto 3', '14000-003', 5, 6)"_s);
    // Empty phones and e-mail, and an address without a street.
    addCustomer(1, u"Um"_s, u"Cliente"_s, uR"({"3":"11111111111"})"_s);
    // Empty phones, fax and e-mail for customer 1, matched to row 40.
    shopExec(u"update oc_customer set telephone = '', fax = '', email = '' where customer_id = 1"_s);
    // An address with a null street: row 40 keeps its whole address, its old reference codes
    // included.
    addAddress(1, QString{}, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"10"})"_s, u"Firma Um"_s);
    // A street alone: the rest of the ERP's address goes with it.
    addCustomer(2, u"Dois"_s, u"Cliente"_s, uR"({"3":"222.222.222-22"})"_s);
    // A street without a CEP or number: row 41's old number, complement and CEP are replaced by
    // empty values, and the CEP reads "-".
    addAddress(2, u"Rua Nova"_s, u"Centro"_s, u"Franca"_s, QString{}, u"{}"_s, u"Firma Dois"_s);
    // No address at all.
    addCustomer(3, u"Tres"_s, u"Cliente"_s, uR"({"3":"33333333333"})"_s);

    receiveCustomers(context());

    const QString columns = u"observacao, fone1, fax, email, endereco, numero, complemento, cep, bairro, cidade"_s;
    EXPECT_EQ(cliente(columns, 1), u"Cliente desde 2015; só boleto|(16) 1111-1111|(16) 1111-1112|"
                                   "antigo1@example.com|Rua Velha|1|apto 1|14000-001|5|6"_s);
    // Codes of the reference rows this run created for customer 2's address.
    const QString centro = erp.scalar(u"select codigo from BAIRRO where NOME = 'CENTRO'"_s);
    const QString franca = erp.scalar(u"select codigo from CIDADE where NOME = 'FRANCA'"_s);
    // Row 41's notes were empty, so the shop's text fills them; row 40's notes held text and stay.
    EXPECT_EQ(cliente(columns, 2), u"Firma Dois|(16) 3322-1100|(16) 3322-1199|cliente2@example.com|Rua Nova|||-|"_s
                                       + centro + u'|' + franca);
    // Customer 3 has no address: row 42 keeps its old address and its NULL notes, while the phones
    // and e-mail come from the shop.
    EXPECT_EQ(cliente(columns, 3), u"NULL|(16) 3322-1100|(16) 3322-1199|cliente3@example.com|Rua Velha|3|apto 3|"
                                   "14000-003|5|6"_s);
    // All three were updated; none was inserted.
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"3"_s);
}

// A shop customer without a CPF neither takes over another customer's ERP row nor shares one.
TEST_F(ImportCustomerTest, CustomersWithoutCpfEachKeepTheirOwnErpCustomer)
{
    // An ERP row whose CPF is only the mask of an empty one, linked to shop customer 50.
    erp.exec(u"insert into cliente (opcao, cpf, id_internet, razao, email) "
             "values ('CLIENTE', '..-', 50, 'OUTRO', 'outro@example.com')"_s);
    // Three forms of a missing CPF: no custom_field at all, an empty object, and an empty member
    // "3".
    addCustomer(51, u"Sem"_s, u"Campo"_s, QString{});
    addCustomer(52, u"Objeto"_s, u"Vazio"_s, u"{}"_s);
    addCustomer(53, u"Cpf"_s, u"Vazio"_s, uR"({"3":""})"_s);

    receiveCustomers(context());

    // One row already there plus one new row for each of 51, 52 and 53.
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"4"_s);
    EXPECT_EQ(cliente(u"razao, email"_s, 50), u"OUTRO|outro@example.com"_s);
    for (int id : {51, 52, 53})
        EXPECT_EQ(cliente(u"email"_s, id), u"cliente%1@example.com"_s.arg(id)) << id;

    // Handled again (the shop flagged it "N" after a change): its own row is updated.
    const QString codigo = cliente(u"codigo"_s, 52);
    // Flagging N with a new e-mail makes the next run handle customer 52 again.
    shopExec(u"update oc_customer set sincronizado = 'N', email = 'novo@example.com' where customer_id = 52"_s);
    receiveCustomers(context());

    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"4"_s);
    // Same codigo, new e-mail: the customer's own row was updated, and no other row was taken
    // over.
    EXPECT_EQ(cliente(u"codigo, email"_s, 52), codigo + u"|novo@example.com"_s);
    // Customer 51 was not flagged N again and its row is unchanged.
    EXPECT_EQ(cliente(u"email"_s, 51), u"cliente51@example.com"_s);
    EXPECT_EQ(cliente(u"razao, email"_s, 50), u"OUTRO|outro@example.com"_s);
}

namespace {

// A customer whose custom_field, or whose address's custom field, is not a JSON object.
struct BadFieldCase
{
    const char *name;
    const char16_t *customerField;
    const char16_t *addressField;
};

class ImportCustomerBadFieldTest : public ImportCustomerTest, public ::testing::WithParamInterface<BadFieldCase>
{};

} // namespace

TEST_P(ImportCustomerBadFieldTest, CustomFieldThatIsNoObjectFailsThatCustomerAlone)
{
    addCustomer(1, u"Bom"_s, u"Cliente"_s, uR"({"3":"11111111111"})"_s);
    addCustomer(2, u"Mau"_s, u"Cliente"_s, QString::fromUtf16(GetParam().customerField));
    addAddress(2, u"Rua"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, QString::fromUtf16(GetParam().addressField));
    addCustomer(3, u"Depois"_s, u"Cliente"_s, uR"({"3":"33333333333"})"_s);

    // Kept in a variable so that the failures it collected can be read after the import.
    RunContext &run = context();
    receiveCustomers(run);

    // Exactly one failure, for customer 2; customers 1 and 3 go through.
    ASSERT_EQ(run.counts.summary.failures.size(), 1);
    // Only the start is compared, so the text may go on after the parser's message.
    EXPECT_TRUE(run.counts.summary.failures[0].text().startsWith(
        u"cliente 2: campo custom_field não é um objeto JSON válido: The text is not a JSON object"_s))
        << run.counts.summary.failures[0].text().toStdString();
    // Customer 2 gets no ERP row, and customer 3, after it, is still imported.
    EXPECT_EQ(erp.scalar(u"select group_concat(id_internet order by id_internet) from cliente"_s), u"1,3"_s);
    EXPECT_EQ(shopFlag(1), u"S"_s);
    // The failed customer's flag stays N, so the next run tries it again.
    EXPECT_EQ(shopFlag(2), u"N"_s);
    EXPECT_EQ(shopFlag(3), u"S"_s);
}

// The third case breaks only the address's field, yet it still fails customer 2 with the same
// custom_field message.
INSTANTIATE_TEST_SUITE_P(Cases, ImportCustomerBadFieldTest,
                         ::testing::Values(BadFieldCase{"CustomerFieldIsArray", u"[\"12345678901\"]", u"{}"},
                                           BadFieldCase{"CustomerFieldIsNoJson", u"cpf 123", u"{}"},
                                           BadFieldCase{"AddressFieldIsNoJson", uR"({"3":"22222222222"})", u"n. 5"}),
                         [](const auto &info) { return std::string{info.param.name}; });

// Shop text is Unicode, the ERP columns are Latin-1: what a column cannot hold is folded to the
// closest character it can, or "?", and the customer goes in like any other.
TEST_P(ImportCustomerModeTest, TextTheErpCannotHoldIsFoldedNotRefused)
{
    // The name, the birth member and the e-mail hold characters outside Latin-1.
    addCustomer(7, u"Ōno"_s, u"Trần ☕"_s, uR"({"3":"12345678901","2":"15/04/1990 ☕"})"_s);
    shopExec(u"update oc_customer set email = 'nguyễn☕@example.com' where customer_id = 7"_s);
    addAddress(7, u"Rua ā ễ ☕ 😀"_s, u"Vila Ōsaka"_s, u"Łódź"_s, u"14020260"_s, uR"({"1":"12☕","4":"apto ā"})"_s,
               u"Café ☕ Ltda"_s);
    addCustomer(8, u"Depois"_s, u"Cliente"_s, uR"({"3":"22222222222"})"_s);

    receiveCustomers(context(GetParam()));

    // Only WordPress mode reads the birth member; its non-Latin-1 character is stored as "?".
    const QString birth = GetParam() == ShopMode::WordPress ? u"15/04/1990 ?"_s : u"NULL"_s;
    // The expected values show some characters folded to close Latin-1 ones and the rest replaced
    // by "?".
    EXPECT_EQ(cliente(u"razao, email, nascimento"_s, 7), u"ONO TRaN ?|nguyên?@example.com|"_s + birth);
    EXPECT_EQ(cliente(u"endereco, numero, complemento, observacao, endereco_e"_s, 7),
              u"Rua a ê ? ?|12?|apto a|Café ? Ltda|Rua a ê ? ?"_s);
    EXPECT_EQ(referenceNames(7), u"VILA OSAKA|LoDz|SP|BRASIL|VILA OSAKA|LoDz"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(id_internet order by id_internet) from cliente"_s), u"7,8"_s);
    // Both customers are flagged as taken: folding did not fail customer 7, and customer 8 came in
    // after it.
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado) from oc_customer"_s), u"S,S"_s);

    // Updated the same way.
    shopExec(u"update oc_address set address_1 = 'Praça ō' where customer_id = 7;"
             "update oc_customer set sincronizado = 'N' where customer_id = 7"_s);
    // The second run updates customer 7's row, folding the new street the same way.
    receiveCustomers(context(GetParam()));
    EXPECT_EQ(cliente(u"endereco"_s, 7), u"Praça o"_s);
}

// The customer list reads no secret of the shop's customers: a shop login that may read every
// column of oc_customer but the password hash, salt, token and code imports as any other.
TEST_F(ImportCustomerTest, ImportsWithALoginThatCannotReadTheCustomersSecrets)
{
    addCustomer(7, u"Açaí"_s, u"da serra"_s, uR"({"3":"123.456.789-01"})"_s);
    addAddress(7, u"Rua Um"_s, u"Centro"_s, u"São Paulo"_s, u"01001000"_s, uR"({"1":"120"})"_s);

    // A copy of the shop connection's settings, so that only the user changes.
    ServerValues login = cad.con_externo.server();
    // The process id in the name keeps the account apart from any other test process using the
    // same server.
    const QString user = u"nosecret_"_s + QString::number(QCoreApplication::applicationPid());
    const QString account = u"'%1'@'%2'"_s.arg(user, login.host);
    // The new account uses the same host and password as the shop login.
    shop.exec(u"create user %1 identified by '%2'"_s.arg(account, login.password));
    // Drops the account when the test body ends, however it ends.
    const auto dropUser = qScopeGuard([&] { shop.exec(u"drop user %1"_s.arg(account)); });
    // Every oc_customer column except password, salt, token and code.
    const QString readable = shop.scalar(
        u"select group_concat(column_name) from information_schema.columns where table_schema = database() "
        "and table_name = 'oc_customer' and column_name not in ('password', 'salt', 'token', 'code')"_s);
    // Column-level grants: the account may read and update only those columns of oc_customer.
    shop.exec(u"grant select (%1), update (%1) on oc_customer to %2"_s.arg(readable, account));
    // Full access to every other table of the shop database.
    for (const QString &table : shop.rows(u"select table_name from information_schema.tables where "
                                          "table_schema = database() and table_name <> 'oc_customer'"_s))
        shop.exec(u"grant select, insert, update, delete on %1 to %2"_s.arg(table, account));
    login.user = user;
    // Closed first so that the import opens the connection again with the new login.
    cad.con_externo.close();
    cad.con_externo.setServer(login);

    receiveCustomers(context(ShopMode::OpenCart));

    // The customer came in and was flagged, reading only the columns granted.
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente where id_internet = 7"_s), u"1"_s);
    EXPECT_EQ(shopFlag(7), u"S"_s);
}
