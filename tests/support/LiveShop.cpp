/*
 * Builds the live-shop fixture from scratch. The constructor drops every shop table and reloads
 * the stock schema, then sets the installation moment from the shop server's clock. It then fills
 * the shop from the buyer, product and order tables below and fills the ERP from fixed SQL. Every
 * order passes through addOrder, which writes the order in one shopExec call and then appends it
 * to m_orders; placeOrder uses the same path for orders placed later. The column scripts run last,
 * and only when Columns::Applied is asked for.
 */
#include "LiveShop.h"

#include "config/OrderScope.h"
#include "data/Value.h"

#include <QFile>

#include <stdexcept>

namespace vitrana::test {

using namespace Qt::StringLiterals;

namespace {

// Builds a MySQL string literal by doubling each backslash and each single quote, so d'Água\x
// becomes 'd''Água\\x'. An empty input gives ''.
QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}

// Formats the date to whole seconds in the same pattern that fixedDate parses, so orders keep
// their seconds.
QString dateText(const QDateTime &moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

/// A buyer: a registered customer (the shop's customer_id) or a guest (a key of 901 on).
struct Buyer
{
    // Keys below 900 become oc_customer ids. Keys of 901 and up are guests, whose orders carry
    // customer_id 0 (see LiveShop::registered).
    int key;
    const char16_t *firstname;
    const char16_t *lastname;
    const char16_t *email;
    const char16_t *cpf; ///< as the buyer typed it; empty: none
    // The buyer's language_id: 1 or 2, the two languages fillShop sets up.
    int language;
    const char16_t *street;
    const char16_t *district;
    const char16_t *city;
};

// clang-format off
const Buyer buyers[]{
    {101, u"Ana Paula", u"Ribeiro",  u"ana.ribeiro@example.com",   u"987.654.321-00", 2, u"Rua das Flores, 120", u"Centro",      u"Franca"},
    {102, u"Bruno",     u"Carvalho", u"bruno.carvalho@example.com", u"12345678909",   2, u"Av. Brasil, 455",     u"Vila Nova",   u"Batatais"},
    {103, u"Carla",     u"Mendes",   u"carla.mendes@example.com",  u"",               2, u"Rua Goiás, 18",       u"São José",    u"Franca"},
    {104, u"Diego",     u"Alves",    u"diego.alves@example.com",   u"111.444.777-35", 2, u"Rua Bahia, 700",      u"Jardim Paulista", u"Franca"},
    {105, u"Elisa",     u"Rocha",    u"elisa.rocha@example.com",   u"",               2, u"Rua Pará, 33",        u"Centro",      u"Restinga"},
    {106, u"John",      u"Smith",    u"john.smith@example.com",    u"390.533.447-05", 1, u"Rua Ceará, 9",        u"Centro",      u"Franca"},
    {901, u"Fábio",     u"Nunes",    u"fabio.nunes@example.com",   u"",               2, u"Rua Acre, 51",        u"Estação",     u"Franca"},
    {902, u"Gabriela",  u"Lima",     u"gabi.lima@example.com",     u"529.982.247-25", 2, u"Rua Amapá, 2",        u"Centro",      u"Cristais Paulista"},
};

/// An order of the table: at a fixed date of the shop's past, or (date null) @c hours from the
/// installation.
struct PlacedOrder
{
    int id;
    // When non-null, this date is used and hours is ignored.
    const char16_t *date;
    // Offset in hours from m_installedAt, used only when date is null; negative values fall before
    // it. For example, -10 * 24 places the order 240 hours earlier.
    int hours;
    int status;
    int language;
    // A Buyer key. addOrder throws if no such key is in buyers.
    int buyer;
    // A ShopProduct id. addOrder throws if no such id is in shopProducts.
    int product;
};

// Ids run 1 to 35 in ascending order, and fillShop appends them in table order, so orders() starts
// in id order.
const PlacedOrder placedOrders[]{
    // Years before the program: every status a stock shop has, and 0 (a checkout never placed).
    { 1, u"2021-03-14 10:12:00",    0,  5, 2, 101,  40},
    { 2, u"2021-07-02 16:40:00",    0,  7, 2, 102,  41},
    { 3, u"2021-11-20 09:05:00",    0,  5, 2, 901, 100},
    { 4, u"2022-01-08 11:30:00",    0, 11, 2, 103,  40},
    { 5, u"2022-05-17 14:22:00",    0,  3, 1, 104,  41},
    { 6, u"2022-09-09 19:48:00",    0,  8, 2, 105, 101},
    { 7, u"2022-12-23 08:15:00",    0,  5, 2, 101,  41},
    { 8, u"2023-02-11 13:00:00",    0, 10, 2, 902,  42},
    { 9, u"2023-04-30 17:35:00",    0, 12, 2, 102,  40},
    {10, u"2023-08-19 10:50:00",    0, 13, 1, 106, 102},
    {11, u"2023-11-02 21:10:00",    0, 14, 2, 103,  42},
    {12, u"2024-01-15 09:40:00",    0, 16, 2, 104, 100},
    {13, u"2024-03-03 12:00:00",    0,  0, 2, 901,  40},
    {14, u"2024-06-21 15:25:00",    0,  2, 2, 105,  41},
    {15, u"2024-09-10 18:00:00",    0,  1, 2, 101, 101},
    {16, u"2024-12-05 11:11:00",    0,  5, 1, 106,  40},
    {17, u"2025-02-14 10:00:00",    0,  9, 2, 102,  42},
    {18, u"2025-05-20 16:45:00",    0, 15, 2, 102, 100},
    {19, u"2025-08-08 08:08:00",    0,  5, 2, 103,  41},
    {20, u"2025-11-28 20:30:00",    0,  7, 2, 104,  40},
    {21, u"2026-01-05 09:15:00",    0,  5, 2, 101, 102},
    {22, u"2026-03-18 14:40:00",    0, 11, 2, 902,  41},
    // Just before the installation: within the days --verify looks back on.
    {23, nullptr,           -45 * 24,  5, 2, 105,  40},
    {24, nullptr,           -10 * 24,  3, 2, 102, 101},
    {25, nullptr,                -30,  5, 1, 106,  42},
    {26, nullptr,                 -3,  1, 2, 103, 100},
    // After it: what the first run is for, and what it leaves out.
    {27, nullptr,                  2,  1, 2, 101, 100},
    {28, nullptr,                  5,  2, 2, 102, 101},
    {29, nullptr,                 26,  7, 2, 104, 102},
    {30, nullptr,                 30,  1, 1, 106, 102},
    {31, nullptr,                 50,  2, 2, 103, 100},
    {32, nullptr,                 72,  1, 2, 901, 102},
    {33, nullptr,                 80,  0, 2, 105, 100},
    {34, nullptr,                100, 11, 2, 105, 101},
    {35, nullptr,                120,  5, 2, 104, 101},
};

/// The shop's products: hand-made (40 to 42) and taken over (100 to 102).
struct ShopProduct
{
    int id;
    const char16_t *name;
    const char16_t *englishName;
    const char16_t *model;
    // An empty EAN is written as ''.
    const char16_t *ean;
    // Written unquoted as a decimal literal, and copied into every order total for this product.
    const char16_t *price;
    int manufacturer;
    int category;
    // Empty means the product gets no oc_product_image rows.
    const char16_t *image;
    const char16_t *keyword;
};

// Products 100 to 102 are the ones applyColumns marks through their produto column.
const ShopProduct shopProducts[]{
    { 40, u"Café Melitta 500g",      u"Melitta Coffee 500g",    u"CAFE-MEL-500", u"7891021000014", u"18.9000", 2, 20, u"catalog/produtos/cafe-melitta.jpg",   u"cafe-melitta-500g"},
    { 41, u"Detergente Ypê 500ml",   u"Ypê Dish Soap 500ml",    u"DET-YPE-500",  u"7896098900208", u"2.4900",  3, 26, u"catalog/produtos/detergente-ype.jpg", u"detergente-ype-500ml"},
    { 42, u"Pano de Prato Xadrez",   u"Checked Tea Towel",      u"0",            u"",              u"9.9000",  0, 25, u"catalog/produtos/pano-xadrez.jpg",    u"pano-de-prato-xadrez"},
    {100, u"ARROZ TIO JOAO 5KG",     u"ARROZ TIO JOAO 5KG",     u"100",          u"",              u"27.9000", 7, 25, u"",                                    u"arroz-tio-joao-5kg"},
    {101, u"FEIJAO CAMIL 1KG",       u"FEIJAO CAMIL 1KG",       u"101",          u"",              u"8.4900",  7, 25, u"",                                    u"feijao-camil-1kg"},
    {102, u"ACUCAR UNIAO 1KG",       u"ACUCAR UNIAO 1KG",       u"102",          u"",              u"4.9900",  7, 25, u"",                                    u"acucar-uniao-1kg"},
};
// clang-format on

const Buyer &buyer(int key)
{
    // A linear search over the eight buyers. An unknown key throws before any SQL is sent.
    for (const Buyer &b : buyers)
        if (b.key == key)
            return b;
    throw std::invalid_argument{"no such buyer in the live shop"};
}

// A linear search. An unknown id throws, which stops addOrder before it writes anything.
const ShopProduct &shopProduct(int id)
{
    for (const ShopProduct &p : shopProducts)
        if (p.id == id)
            return p;
    throw std::invalid_argument{"no such product in the live shop"};
}

/// A date of the shop's past, as the links read it.
QDateTime fixedDate(const char16_t *text)
{
    // fromString reads the text in local time; only its date and time fields are passed on to
    // naiveDateTime, so the result is tagged the same way as m_installedAt.
    const QDateTime parsed = QDateTime::fromString(QString::fromUtf16(text), u"yyyy-MM-dd HH:mm:ss"_s);
    return naiveDateTime(parsed.date(), parsed.time());
}

QString cpfField(const Buyer &b)
{
    // No CPF gives the JSON text [], and a CPF gives an object keyed "3" holding it as typed, e.g.
    // {"3":"987.654.321-00"}. Callers quote the result again for SQL.
    return QStringView{b.cpf}.isEmpty() ? u"[]"_s : uR"({"3":"%1"})"_s.arg(QString::fromUtf16(b.cpf));
}

} // namespace

// The order of these steps matters. m_installedAt must be set before fillShop places the relative
// orders, and applyColumns must follow fillShop because it updates product rows that fillShop
// creates.
LiveShop::LiveShop(const TestDatabase &erp, const TestDatabase &shop, Columns columns)
    : m_erp{erp}
    , m_shop{shop}
{
    // Drops every table left by an earlier run, so the stock script can create them anew.
    for (const QString &table : m_shop.rows(u"show tables"_s))
        m_shop.exec(u"drop table `%1`"_s.arg(table));
    // The path comes from a compile-time directory. If the file cannot be opened, a runtime_error
    // naming the file is thrown.
    QFile stock{QString::fromUtf8(VITRANA_TEST_SUPPORT_DIR "/stock-shop.sql")};
    if (!stock.open(QIODevice::ReadOnly))
        throw std::runtime_error{"cannot read " + stock.fileName().toStdString()};
    m_shop.exec(QString::fromUtf8(stock.readAll()));

    // Reads the clock of the shop server, not the test machine, and zeroes the seconds in the
    // format. A server time of 14:37:52 gives 14:37:00 seven days earlier.
    const QDateTime weekAgo = QDateTime::fromString(
        m_shop.scalar(u"select date_format(now() - interval 7 day, '%Y-%m-%d %H:%i:00')"_s), u"yyyy-MM-dd HH:mm:ss"_s);
    m_installedAt = naiveDateTime(weekAgo.date(), weekAgo.time());

    // Fills the shop before the ERP; fillShop reads m_installedAt, set just above.
    fillShop();
    fillErp();
    // With Columns::Missing the shop keeps the stock schema and has no produto column.
    if (columns == Columns::Applied)
        applyColumns();
}

QString LiveShop::installedAtText() const
{
    return orderStartText(m_installedAt);
}

// Walks m_orders in insertion order: the table's orders first, then those from placeOrder. Returns
// an empty list when keep accepts none.
QList<int> LiveShop::orderIds(const std::function<bool(const Order &)> &keep) const
{
    QList<int> ids;
    for (const Order &order : m_orders)
        if (keep(order))
            ids << order.id;
    return ids;
}

// Prefixes each batch with a session sql_mode that leaves strict mode off. Because the mode is set
// again on every call, inserts that omit columns without defaults still succeed.
void LiveShop::shopExec(const QString &sql) const
{
    m_shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"_s + sql);
}

void LiveShop::applyColumns() const
{
    // Column definitions load before indexes, since the index script may refer to the added
    // columns.
    m_shop.load(u"shop-columns.sql"_s);
    m_shop.load(u"shop-indexes.sql"_s);
    // The products the operator took over: the shop's rows of these ERP products.
    m_shop.exec(u"update oc_product set produto = product_id where product_id between 100 and 102;"
                "update oc_product_description set produto = product_id where product_id between 100 and 102"_s);
}

void LiveShop::placeOrder(int id, int customer, int product, int status, int language, int hours)
{
    // hours is widened to qint64 before the multiplication so large offsets cannot overflow int;
    // 48 hours gives 172800 seconds. Going through addOrder also records the order in m_orders.
    addOrder({id, m_installedAt.addSecs(qint64{hours} * 3600), status, language, customer, product});
}

void LiveShop::fillShop()
{
    // Copies each language-1 order status and weight class description to language 2, so both
    // languages carry the stock rows that stock-shop.sql created.
    shopExec(u"insert into oc_language (language_id, name, code, locale, image, directory, sort_order, status) "
             "values (2, 'Português', 'pt-br', 'pt-BR,pt_BR.UTF-8,pt_BR,pt-br,portuguese', 'br.png', 'portuguese', 2, "
             "1);"
             "insert into oc_order_status (order_status_id, language_id, name) "
             "select order_status_id, 2, name from oc_order_status where language_id = 1;"
             "insert into oc_weight_class_description (weight_class_id, language_id, title, unit) "
             "select weight_class_id, 2, title, unit from oc_weight_class_description where language_id = 1;"
             "insert into oc_country (country_id, name, iso_code_2, iso_code_3) values (1, 'Brasil', 'BR', 'BRA');"
             "insert into oc_zone (zone_id, country_id, name, code) values (1, 1, 'São Paulo', 'SP');"
             // The owner's brands, categories and attributes, made by hand over the years.
             "insert into oc_manufacturer (manufacturer_id, name, image, sort_order) values "
             "(1, 'Nestlé', 'catalog/marcas/nestle.png', 0), (2, 'Melitta', 'catalog/marcas/melitta.png', 0), "
             "(3, 'Ypê', 'catalog/marcas/ype.png', 0), (7, 'União', '', 0);"
             "insert into oc_manufacturer_to_store (manufacturer_id, store_id) values (1, 0), (2, 0), (3, 0), (7, 0);"
             "insert into oc_category (category_id, parent_id, top, `column`, sort_order, status, date_added, "
             "date_modified) values (20, 0, 1, 1, 1, 1, '2020-10-01 09:00:00', '2020-10-01 09:00:00'), "
             "(25, 0, 1, 1, 2, 1, '2020-10-01 09:00:00', '2020-10-01 09:00:00'), "
             "(26, 25, 0, 1, 1, 1, '2020-10-02 09:00:00', '2020-10-02 09:00:00');"
             "insert into oc_category_description (category_id, language_id, name, description, meta_title) values "
             "(20, 1, 'Drinks', '', 'Drinks'), (20, 2, 'Bebidas', '', 'Bebidas'), "
             "(25, 1, 'Cleaning', '', 'Cleaning'), (25, 2, 'Limpeza', '', 'Limpeza'), "
             "(26, 1, 'Dish soaps', '', 'Dish soaps'), (26, 2, 'Detergentes', '', 'Detergentes');"
             "insert into oc_category_to_store (category_id, store_id) values (20, 0), (25, 0), (26, 0);"
             "insert into oc_category_to_layout (category_id, store_id, layout_id) values (20, 0, 0), (25, 0, 0), "
             "(26, 0, 0);"
             "insert into oc_category_path (category_id, path_id, level) values (20, 20, 0), (25, 25, 0), "
             "(26, 25, 0), (26, 26, 1);"
             "insert into oc_attribute (attribute_id, attribute_group_id, sort_order) values (1, 1, 0), (2, 1, 1);"
             "insert into oc_seo_url (store_id, language_id, query, keyword) values "
             "(0, 2, 'manufacturer_id=1', 'nestle'), (0, 2, 'manufacturer_id=3', 'ype'), "
             "(0, 2, 'category_id=20', 'bebidas'), (0, 2, 'category_id=25', 'limpeza'), "
             "(0, 2, 'category_id=26', 'detergentes')"_s);
    // Each product gets its row, an English description (language 1), a Portuguese one (language
    // 2) with a small HTML paragraph, and its store, category and SEO keyword rows.
    for (const ShopProduct &p : shopProducts) {
        const QString name = QString::fromUtf16(p.name);
        // Each arg call fills the lowest-numbered markers still left: %1 the id, then %2 to %4,
        // %5, %6 to %9, %10 and %11. The calls must therefore follow the marker numbers.
        shopExec(u"insert into oc_product (product_id, model, sku, ean, quantity, stock_status_id, image, "
                 "manufacturer_id, price, tax_class_id, date_available, weight_class_id, status, date_added, "
                 "date_modified) values (%1, %2, '', %3, 50, 7, %4, %5, %6, 0, '2021-01-01', 1, 1, "
                 "'2021-01-01 09:00:00', '2021-01-01 09:00:00');"
                 "insert into oc_product_description (product_id, language_id, name, description, meta_title) "
                 "values (%1, 1, %7, '', %7), (%1, 2, %8, %9, %8);"
                 "insert into oc_product_to_store (product_id, store_id) values (%1, 0);"
                 "insert into oc_product_to_category (product_id, category_id) values (%1, %10);"
                 "insert into oc_seo_url (store_id, language_id, query, keyword) values (0, 2, 'product_id=%1', %11)"_s
                     .arg(p.id)
                     .arg(quoted(QString::fromUtf16(p.model)), quoted(QString::fromUtf16(p.ean)),
                          quoted(QString::fromUtf16(p.image)))
                     .arg(p.manufacturer)
                     .arg(QString::fromUtf16(p.price), quoted(QString::fromUtf16(p.englishName)), quoted(name),
                          quoted(u"<p>%1, escolhido a dedo pela loja.</p>"_s.arg(name)))
                     .arg(p.category)
                     .arg(quoted(QString::fromUtf16(p.keyword))));
        // Products with an image get two gallery rows, the image and a -verso variant; for
        // example, cafe-melitta.jpg also yields cafe-melitta-verso.jpg.
        if (!QStringView{p.image}.isEmpty())
            shopExec(u"insert into oc_product_image (product_id, image, sort_order) values (%1, %2, 0), (%1, %3, 1)"_s
                         .arg(p.id)
                         .arg(quoted(QString::fromUtf16(p.image)),
                              quoted(QString::fromUtf16(p.image).replace(u".jpg"_s, u"-verso.jpg"_s))));
    }

    // Only keys below 900 become oc_customer rows, so guests 901 and 902 have no account.
    for (const Buyer &b : buyers) {
        if (!registered(b.key))
            continue;
        // The telephone number ends in the key itself, e.g. (16) 3722-101. last_insert_id() takes
        // the address row inserted just before it in the same batch, linking that row as the
        // customer's address.
        shopExec(u"insert into oc_customer (customer_id, customer_group_id, language_id, firstname, lastname, email, "
                 "telephone, custom_field, status, date_added) values (%1, 1, %2, %3, %4, %5, '(16) 3722-%1', %6, 1, "
                 "'2020-12-01 10:00:00');"
                 "insert into oc_address (customer_id, firstname, lastname, address_1, address_2, city, postcode, "
                 "country_id, zone_id, custom_field) values (%1, %3, %4, %7, %8, %9, '14400-000', 1, 1, '[]');"
                 "update oc_customer set address_id = last_insert_id() where customer_id = %1"_s.arg(b.key)
                     .arg(b.language)
                     .arg(quoted(QString::fromUtf16(b.firstname)), quoted(QString::fromUtf16(b.lastname)),
                          quoted(QString::fromUtf16(b.email)), quoted(cpfField(b)),
                          quoted(QString::fromUtf16(b.street)), quoted(QString::fromUtf16(b.district)),
                          quoted(QString::fromUtf16(b.city))));
    }

    for (const PlacedOrder &o : placedOrders) {
        // A fixed date wins over hours. The hours are widened before multiplying, as in
        // placeOrder.
        const QDateTime placed = o.date ? fixedDate(o.date) : m_installedAt.addSecs(qint64{o.hours} * 3600);
        addOrder({o.id, placed, o.status, o.language, o.buyer, o.product});
    }
}

void LiveShop::addOrder(const Order &order)
{
    // Both lookups run before any SQL, so an unknown buyer or product throws and leaves the shop
    // and m_orders unchanged.
    const Buyer &b = buyer(order.customer);
    const ShopProduct &p = shopProduct(order.product);
    const QString placed = quoted(dateText(order.placed));
    const QString price = QString::fromUtf16(p.price);
    // Guests get customer_id 0 but keep their name, e-mail and CPF field. Payment and shipping
    // both use the buyer's address, and the single item's price, the total and both total rows all
    // equal the product price, with quantity 1. The markers are filled in sequence: %1 id, %2
    // customer, %3 to %10 the buyer fields and price, then %11 status, %12 language, %13 the date
    // (reused for date_added, date_modified and history), %14 product, %15 name and %16 model.
    shopExec(u"insert into oc_order (order_id, store_name, store_url, customer_id, customer_group_id, firstname, "
             "lastname, email, telephone, custom_field, payment_firstname, payment_lastname, payment_address_1, "
             "payment_address_2, payment_city, payment_postcode, payment_country, payment_country_id, payment_zone, "
             "payment_zone_id, payment_custom_field, payment_method, payment_code, shipping_firstname, "
             "shipping_lastname, shipping_address_1, shipping_address_2, shipping_city, shipping_postcode, "
             "shipping_country, shipping_country_id, shipping_zone, shipping_zone_id, shipping_method, total, "
             "order_status_id, language_id, currency_id, currency_code, date_added, date_modified) values "
             "(%1, 'Empório da Esquina', 'https://loja.example.com/', %2, 1, %3, %4, %5, '(16) 3722-0000', %6, %3, "
             "%4, %7, %8, %9, '14400-000', 'Brasil', 1, 'São Paulo', 1, '[]', 'Boleto Bancário', 'boleto', %3, %4, "
             "%7, %8, %9, '14400-000', 'Brasil', 1, 'São Paulo', 1, 'Retirar na loja', %10, %11, %12, 1, 'BRL', "
             "%13, %13);"
             "insert into oc_order_product (order_id, product_id, name, model, quantity, price, total) values "
             "(%1, %14, %15, %16, 1, %10, %10);"
             "insert into oc_order_total (order_id, code, title, value, sort_order) values "
             "(%1, 'sub_total', 'Sub-Total', %10, 1), (%1, 'total', 'Total', %10, 9);"
             "insert into oc_order_history (order_id, order_status_id, notify, comment, date_added) values "
             "(%1, %11, 0, 'Forma de pagamento: Boleto', %13)"_s.arg(order.id)
                 .arg(registered(order.customer) ? order.customer : 0)
                 .arg(quoted(QString::fromUtf16(b.firstname)), quoted(QString::fromUtf16(b.lastname)),
                      quoted(QString::fromUtf16(b.email)), quoted(cpfField(b)), quoted(QString::fromUtf16(b.street)),
                      quoted(QString::fromUtf16(b.district)), quoted(QString::fromUtf16(b.city)), price)
                 .arg(order.status)
                 .arg(order.language)
                 .arg(placed)
                 .arg(p.id)
                 .arg(quoted(QString::fromUtf16(p.name)), quoted(QString::fromUtf16(p.model))));
    // Appended only after the SQL call has returned without an exception.
    m_orders << order;
}

// Sends every ERP row in one call. All customers have id_internet 0, and every catalogue row is
// marked 'N'. ERP product 41 names a different item than shop product 41, while 1500 shares its
// EAN with shop product 40.
void LiveShop::fillErp() const
{
    m_erp.exec(
        u"insert into parametros (empresa, boleto, cartao_avista, deposito, condicao, historico_venda) "
        "values (1, 11, 12, 13, 20, 7);"
        "insert into parametros_producao (empresa) values (1);"
        "insert into condicao (codigo, empresa, ativo) values (20, 1, 'S');"
        "insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10);"
        "insert into PAIS (NOME) values ('BRASIL');"
        // The ERP's own customers, entered at the counter over the years.
        "insert into cliente (codigo, empresa, data, id_internet, razao, opcao, cpf, endereco, numero, cep, fone1, "
        "email, observacao) values "
        "(5001, 1, '2015-04-10', 0, 'ANA PAULA RIBEIRO', 'CLIENTE', '98765432100', 'RUA DAS FLORES', '120', "
        "'14400-000', '(16) 99700-5001', 'ana.ribeiro@example.com', 'Cliente desde 2015; só boleto'), "
        "(5002, 1, '2017-08-22', 0, 'BRUNO CARVALHO', 'CLIENTE', '123.456.789-09', 'AV BRASIL', '455', "
        "'14400-000', '(16) 99700-5002', 'bruno.carvalho@example.com', 'Cliente desde 2015; só boleto'), "
        "(5003, 1, '2019-02-01', 0, 'CARLA MENDES', 'CLIENTE', NULL, 'RUA GOIAS', '18', '14400-000', "
        "'(16) 99700-5003', 'carla.mendes@example.com', 'Prefere entrega à tarde'), "
        "(5005, 1, '2020-06-30', 0, 'ELISA ROCHA', 'CLIENTE', '867.051.780-40', 'RUA PARA', '33', '14400-000', "
        "'(16) 99700-5005', 'elisa.rocha@example.com', ''), "
        "(5006, 1, '2021-05-05', 0, 'FABIO NUNES', 'CLIENTE', '', 'RUA ACRE', '51', '14400-000', "
        "'(16) 99700-5006', 'fabio.nunes@example.com', ''), "
        "(5007, 1, '2010-01-01', 0, 'CONSUMIDOR FINAL', 'CLIENTE', NULL, '', '', '', '', '', ''), "
        "(5008, 1, '2012-03-03', 0, 'DISTRIBUIDORA NUNES LTDA', 'FORNECEDOR', NULL, 'RUA ACRE', '51', '14400-000', "
        "'(16) 3722-5008', 'fabio.nunes@example.com', '');"
        // The ERP's catalogue, never sent to this shop.
        "insert into marca (codigo, descricao, sincronizado) values (1, 'Três Corações', 'N'), (7, 'União', 'N');"
        "insert into unidade (codigo, descricao, sincronizado) values (1, 'UN', 'N');"
        "insert into grupo (codigo, descricao, sincronizado) values (25, 'MERCEARIA', 'N'), (30, 'BEBIDAS', 'N');"
        "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (31, 30, 'CAFES', 'N');"
        "insert into produto (codigo, nome, data, grupo, subgrupo, marca, unidade, cod_barra, cod_gtin_ean, "
        "cod_fabrica, mostrarnainternet, ativo, sincronizado) values "
        "(41, 'SABAO EM PO OMO 1KG', '2019-01-10', 25, NULL, 1, 1, '7891150037311', '7891150037311', 'OMO-1KG', 'S', "
        "'S', 'N'), "
        "(1500, 'CAFE MELITTA 500G', '2019-01-10', 30, 31, 1, 1, '7891021000014', '7891021000014', 'MEL-500', 'S', "
        "'S', 'N'), "
        "(100, 'ARROZ TIO JOAO 5KG', '2019-01-10', 25, NULL, 7, 1, NULL, NULL, NULL, 'S', 'S', 'N'), "
        "(101, 'FEIJAO CAMIL 1KG', '2019-01-10', 25, NULL, 7, 1, NULL, NULL, NULL, 'S', 'S', 'N'), "
        "(102, 'ACUCAR UNIAO 1KG', '2019-01-10', 25, NULL, 7, 1, NULL, NULL, NULL, 'S', 'S', 'N');"
        "insert into items_tabela (produto, tabela, valor, sincronizado) values (41, 1, 21.90, 'N'), "
        "(1500, 1, 19.90, 'N'), (100, 1, 27.90, 'N'), (101, 1, 8.49, 'N'), (102, 1, 4.99, 'N')"_s);
}

} // namespace vitrana::test
