/*
 * Builds on the sync fixture by seeding the ERP and shop databases with the rows the import tests
 * read. It also offers helpers that insert shop customers, addresses, orders, totals, items and
 * history as plain SQL text. Each helper formats its values into one statement with chained
 * QString::arg calls and wraps text values with quoted, so they reach the server as SQL string
 * literals. Every shop statement passes through shopExec. addMariasOrder and addPendingWork build
 * whole scenarios from the smaller helpers, and rowOf reads results back as one pipe-joined string
 * that tests compare.
 */
#include "ImportFixture.h"

using namespace Qt::StringLiterals;

namespace vitrana::test {

namespace {

// Doubles each backslash and each single quote, then wraps the text in single quotes, so O'Neil
// becomes 'O''Neil'. A null or empty QString becomes '' (an empty SQL string), never NULL.
QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}

} // namespace

ImportFixture::ImportFixture()
{
    // A single exec call carries all the ERP statements, separated by semicolons.
    erp.exec(u"insert into parametros (empresa, boleto, cartao_avista, deposito, condicao, historico_venda) "
             "values (1, 11, 12, 13, 20, 7);"
             "insert into parametros_producao (empresa) values (1);"
             "insert into condicao (codigo, empresa, ativo) values (20, 1, 'S'), (21, 1, 'S'), (22, 1, 'S'), "
             "(23, 1, 'N'), (24, 1, 'S'), (25, 2, 'S');"
             "insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10), "
             "(21, 1, 30), (21, 2, 30), (21, 3, 30), (23, 1, 30), (23, 2, 30), (23, 3, 30), "
             "(24, 1, 15), (24, 2, 20), (25, 1, 30), (25, 2, 30), (25, 3, 30);"
             "insert into PAIS (NOME) values ('BRASIL')"_s);
    // addAddress hard-codes country_id 1 and zone_id 1, so every address it writes points at these
    // two rows.
    shopExec(u"insert into oc_country (country_id, name) values (1, 'Brasil');"
             "insert into oc_zone (zone_id, country_id, name, code) values (1, 1, 'São Paulo', 'SP')"_s);
}

void ImportFixture::shopExec(const QString &sql)
{
    // The sql_mode is set in the same call as the statements, which drops strict mode for this
    // session. Inserts that leave out NOT NULL columns without defaults then take implicit empty
    // values instead of failing.
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"_s + sql);
}

void ImportFixture::addCustomer(int customerId, const QString &firstname, const QString &lastname,
                                const QString &customField, int language)
{
    shopExec(u"insert into oc_customer (customer_id, language_id, firstname, lastname, email, telephone, fax, "
             "custom_field, date_added) values (%1, %2, %3, %4, %5, '(16) 3322-1100', '016 3322-1199', %6, "
             "'2026-11-02 08:15:00')"_s.arg(customerId)
                 .arg(language)
                 .arg(quoted(firstname), quoted(lastname), quoted(u"cliente%1@example.com"_s.arg(customerId)),
                      quoted(customField)));
}

void ImportFixture::addAddress(int customerId, const QString &street, const QString &district, const QString &city,
                               const QString &postcode, const QString &customField, const QString &company)
{
    // company fills %2 even though it is the last parameter. street and district go to address_1
    // and address_2.
    shopExec(u"insert into oc_address (customer_id, company, address_1, address_2, city, postcode, country_id, "
             "zone_id, custom_field) values (%1, %2, %3, %4, %5, %6, 1, 1, %7)"_s.arg(customerId)
                 .arg(quoted(company), quoted(street), quoted(district), quoted(city), quoted(postcode),
                      quoted(customField)));
}

void ImportFixture::addOrder(int orderId, int customerId, const QString &dateAdded, int language)
{
    // shipping_method is derived from the id: order 900 gets 'Entrega 900'. The status is always
    // 1.
    shopExec(u"insert into oc_order (order_id, customer_id, shipping_method, order_status_id, language_id, "
             "date_added) values (%1, %2, %3, 1, %4, %5)"_s.arg(orderId)
                 .arg(customerId)
                 .arg(quoted(u"Entrega %1"_s.arg(orderId)))
                 .arg(language)
                 .arg(quoted(dateAdded)));
}

void ImportFixture::addTotal(int orderId, const QString &code, double value)
{
    // %2 appears twice, so the code also becomes the title. The value is written in fixed point
    // with four decimals, so 75 becomes 75.0000.
    shopExec(u"insert into oc_order_total (order_id, code, title, value) values (%1, %2, %2, %3)"_s.arg(orderId)
                 .arg(quoted(code))
                 .arg(value, 0, 'f', 4));
}

// productId fills %1 in both statements and orderId fills %2. Because of insert ignore, a product
// row that already exists is left as it is, so a second item of the same product adds no
// duplicate.
void ImportFixture::addItem(int orderId, int productId, int quantity, double price, double total)
{
    // The shop product the program sent, as the upload leaves it: the order imports its items.
    shopExec(u"insert ignore into oc_product (product_id, produto) values (%1, %1);"
             "insert into oc_order_product (order_id, product_id, name, quantity, price, total) "
             "values (%2, %1, 'item', %3, %4, %5)"_s.arg(productId)
                 .arg(orderId)
                 .arg(quantity)
                 .arg(price, 0, 'f', 4)
                 .arg(total, 0, 'f', 4));
}

void ImportFixture::addHistory(int orderId, const QString &comment)
{
    shopExec(u"insert into oc_order_history (order_id, order_status_id, comment, date_added) "
             "values (%1, 1, %2, '2026-11-20 14:05:09')"_s.arg(orderId)
                 .arg(quoted(comment)));
}

int ImportFixture::addErpCustomer(int idInternet, const QString &cpf)
{
    // A null cpf is written as SQL NULL. Any non-null string, even an empty one, goes through
    // quoted.
    erp.exec(u"insert into cliente (empresa, opcao, razao, id_internet, cpf) "
             "values (1, 'CLIENTE', 'CLIENTE %1', %1, %2)"_s.arg(idInternet)
                 .arg(cpf.isNull() ? u"NULL"_s : quoted(cpf)));
    // Takes the new row's codigo as the highest codigo in cliente. This holds only if codigo grows
    // with each insert and no other insert into cliente runs in between.
    return erp.scalar(u"select max(codigo) from cliente"_s).toInt();
}

void ImportFixture::addMariasOrder()
{
    addCustomer(41, u"Maria"_s, u"Souza"_s, uR"({"3":"41041041041"})"_s);
    addAddress(41, u"Rua Um"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"10"})"_s);
    addOrder(900, 41);
    addTotal(900, u"total"_s, 75);
    addItem(900, 100, 3, 25, 75);
    addHistory(900, u"Forma de pagamento: Boleto"_s);
}

void ImportFixture::addPendingWork()
{
    // Sets the status that a finished ERP order sends to the shop. Here ERP order 500, status 'F',
    // carries id_integracao 800 and so points at shop order 800.
    settings.situacaofinalizado = 5;
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca Um', 'N'), (5, 'Igual', 'N'), "
             "(6, 'Nome Novo', 'N');"
             "insert into unidade (codigo, descricao, sincronizado) values (2, 'Unidade', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (3, 'Grupo', 'N');"
             "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (7, 3, 'Subgrupo', 'N');"
             "insert into produto (codigo, nome, data, grupo, subgrupo, marca, unidade, mostrarnainternet, ativo, "
             "sincronizado) values (100, 'Mostrado', '2026-01-15', 3, 7, 1, 2, 'S', 'S', 'N'), "
             "(101, 'Oculto', '2026-01-15', 3, 7, 1, 2, 'N', 'S', 'N');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (100, 1, 19.9, 'N');"
             "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, "
             "status, data, hora) values (500, 800, 800, 1, 1, 1, 0, 'F', '2026-11-02', '09:30:00')"_s);
    // Shop brands 5 and 6 are linked to ERP brands through the marca column. Product 101 has
    // status 1 in the shop although the ERP hides it.
    shopExec(u"insert into oc_manufacturer (manufacturer_id, name, sort_order, marca) values (5, 'Igual', 0, 5), "
             "(6, 'Nome Velho', 0, 6);"
             "insert into oc_manufacturer_to_store (manufacturer_id, store_id) values (5, 0), (6, 0);"
             "insert into oc_product (product_id, status, viewed) values (101, 1, 1);"
             "insert into oc_order (order_id, customer_id, order_status_id, language_id, sincronizado, date_added) "
             "values (800, 0, 1, 1, 'S', '2026-11-02 09:30:00')"_s);
    // addMariasOrder's addItem inserts product 100 into oc_product, so the delete below has to
    // come after this call.
    addMariasOrder();
    // Product 100 is new to the shop: the run sends it before the order that names it.
    shopExec(u"delete from oc_product where product_id = 100"_s);
    addCustomer(42, u"Jose"_s, u"Lima"_s, uR"({"3":"42042042042"})"_s);
    addAddress(42, u"Rua Dois"_s, u"Vila Nova"_s, u"Batatais"_s, u"14400000"_s, uR"({"1":"20"})"_s);
    // The ERP customer has id_internet 0 and its cpf is written with dots and a dash. Shop
    // customer 42's custom field 3 holds the same digits without punctuation.
    addErpCustomer(0, u"420.420.420-42"_s);
}

QString ImportFixture::rowOf(const TestDatabase &db, const QString &columns, const QString &fromWhere)
{
    QStringList parts;
    for (const QString &column : columns.split(u',')) {
        const QString c = column.trimmed();
        // concat_ws skips NULL arguments, which would shift the remaining fields. Wrapping each
        // column in ifnull keeps a NULL in place: columns "a, b" with b NULL give "x|NULL", not
        // "x". The columns are split on commas, so each one must be an expression without a comma.
        parts << u"ifnull(%1, 'NULL')"_s.arg(c);
    }
    // fromWhere is appended verbatim after the select list, so it has to start with its own from
    // clause.
    return db.scalar(u"select concat_ws('|', %1) %2"_s.arg(parts.join(u", "_s), fromWhere));
}

} // namespace vitrana::test
