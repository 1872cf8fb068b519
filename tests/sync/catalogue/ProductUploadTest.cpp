// Products: the rows each mode writes, repeated uploads, hidden products, category links and
// combined ids, stock, description fallbacks and which price changes list a product.
#include "SyncFixture.h"

#include "sync/catalogue/CataloguePhases.h"
#include "text/Error.h"

#include <QMap>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

// Names a mode for test traces; any mode other than OpenCart prints as WordPress.
QString modeName(ShopMode mode)
{
    return mode == ShopMode::OpenCart ? u"OpenCart"_s : u"WordPress"_s;
}

// One pipe-joined text per oc_product row, in table column order, so a whole catalogue row is
// compared as one string; image is wrapped in ifnull because concat_ws skips NULL arguments, so a
// missing image would drop a field instead of showing up as NULL.
const QString catalogueColumns =
    u"concat_ws('|', product_id, model, sku, upc, ean, jan, isbn, mpn, location, quantity, stock_status_id, "
    "ifnull(image, 'NULL'), manufacturer_id, shipping, price, points, tax_class_id, date_available, weight, "
    "weight_class_id, length, width, height, length_class_id, subtract, minimum, sort_order, status, viewed, "
    "date_added, date_modified, produto)"_s;
// The description row as one pipe-joined text; in the expectations below, name, tag, meta_title
// and meta_keyword carry the product name, while description and meta_description carry the
// description text.
const QString descriptionColumns =
    u"concat_ws('|', product_id, language_id, name, tag, description, meta_title, meta_description, meta_keyword, "
    "produto)"_s;

// Every test starts from the same ERP parameters: city Curitiba, which shows up as the product's
// location, and model 6 "Modelo X", which the default product points at and which OpenCart writes
// as its model.
class ProductUploadTest : public SyncFixture
{
protected:
    ProductUploadTest()
    {
        erp.exec(u"insert into parametros (empresa, cidade) values (1, 'Curitiba');"
                 "insert into modelo (codigo, descricao) values (6, 'Modelo X')"_s);
    }

    /// A shown, active product flagged "N" in group 3 and subgroup 7 with a price of 19.9 in
    /// price table 1 (flagged "N" too); @p values replace or add columns, as SQL literals.
    void addProduct(int codigo, const QMap<QString, QString> &values = {}, bool withPrice = true)
    {
        // Defaults for a product the upload lists and shows: its own flag is "N",
        // mostrarnainternet is exactly "S" and ativo is "S".
        QMap<QString, QString> row{{u"codigo"_s, QString::number(codigo)},
                                   {u"nome"_s, u"'Produto %1'"_s.arg(codigo)},
                                   {u"data"_s, u"'2026-01-15'"_s},
                                   {u"grupo"_s, u"3"_s},
                                   {u"subgrupo"_s, u"7"_s},
                                   {u"marca"_s, u"4"_s},
                                   {u"unidade"_s, u"2"_s},
                                   {u"modelo"_s, u"6"_s},
                                   {u"mostrarnainternet"_s, u"'S'"_s},
                                   {u"ativo"_s, u"'S'"_s},
                                   {u"sincronizado"_s, u"'N'"_s}};
        // QMap::insert of a whole map replaces the value of any key already present, so @p values
        // override defaults rather than duplicating columns.
        row.insert(values);
        // keys() and values() of a QMap come in the same ascending key order, so each column lines
        // up with its own literal.
        erp.exec(u"insert into produto (%1) values (%2)"_s.arg(row.keys().join(u','), row.values().join(u',')));
        // Without a price row, flags() reports "-" for the price side, and OpenCart writes a price
        // of 0.
        if (withPrice)
            erp.exec(u"insert into items_tabela (produto, tabela, valor, sincronizado) values (%1, 1, 19.9, 'N')"_s.arg(
                codigo));
    }

    // Gives "own flag|price flag in table 1", for example "S|S" after a good upload, "N|N" for a
    // product that failed and stays listed, or "S|-" when there is no table 1 price.
    QString flags(int codigo) const
    {
        return erp.scalar(
            u"select concat_ws('|', p.sincronizado, ifnull(i.sincronizado, '-')) from produto p "
            "left join items_tabela i on i.produto = p.codigo and i.tabela = 1 where p.codigo = %1"_s.arg(codigo));
    }

    // Several rows of one product come back comma-joined in the order of the first selected
    // column, so two category links read as "3,37".
    QString shopRows(const QString &columns, const QString &table, int codigo) const
    {
        return shop.scalar(
            u"select group_concat(%1 order by 1) from %2 where product_id = %3"_s.arg(columns, table,
                                                                                      QString::number(codigo)));
    }

    int countRows(const QString &table, int codigo) const
    {
        return shop.scalar(u"select count(*) from %1 where product_id = %2"_s.arg(table).arg(codigo)).toInt();
    }

    // Empties all six product tables so each pass of a looping test starts with no shop rows; the
    // ERP side is cleared by the tests themselves.
    void clearShop() const
    {
        shop.exec(
            u"delete from oc_product; delete from oc_product_description; delete from oc_product_to_store;"
            "delete from oc_product_to_category; delete from oc_product_to_layout; delete from oc_product_image"_s);
    }
};

} // namespace

TEST_F(ProductUploadTest, OpenCartNewProductAndItsRepeatedUploadAfterAPriceChange)
{
    addProduct(25, {{u"descricao"_s, u"'Martelo de unha'"_s},
                    {u"nome"_s, u"'Martelo'"_s},
                    {u"cod_barra"_s, u"'7891234567895'"_s},
                    {u"cod_gtin_ean"_s, u"'78912345678901234'"_s},
                    {u"cod_fabrica"_s, u"'F-25'"_s},
                    {u"peso_bruto"_s, u"1.5"_s},
                    {u"altura"_s, u"10"_s},
                    {u"largura"_s, u"20"_s},
                    {u"comprimento"_s, u"30"_s}});
    // Two stock movements of 10 and 2 add up to the quantity of 12 expected in the catalogue row.
    erp.exec(u"insert into est_items (produto, quantidade) values (25, 10), (25, 2)"_s);
    sendProducts(context(ShopMode::OpenCart));

    EXPECT_EQ(shopRows(descriptionColumns, u"oc_product_description"_s, 25),
              u"25|1|Martelo|Martelo|Martelo de unha|Martelo|Martelo de unha|Martelo|25"_s);
    // The barcode and the GTIN come out cut to 12 and 14 characters; date_available and
    // date_modified come from the fixture clock; date_added comes from the product's data column.
    EXPECT_EQ(shopRows(catalogueColumns, u"oc_product"_s, 25),
              u"25|Modelo X|25|789123456789|78912345678901|0|0|0|Curitiba|12|7|catalog/Favicon.png|4|1|19.9000|0|0|"
              "2026-12-13|1.50000000|2|30.00000000|20.00000000|10.00000000|0|1|1|0|1|1|"
              "2026-01-15 00:00:00|2026-12-13 10:30:00|25"_s);
    EXPECT_EQ(shopRows(u"store_id"_s, u"oc_product_to_store"_s, 25), u"0"_s);
    // Group 3 is linked on its own, and also through the combined id 37, which joins the group
    // digit 3 and the subgroup digit 7.
    EXPECT_EQ(shopRows(u"category_id"_s, u"oc_product_to_category"_s, 25), u"3,37"_s);
    EXPECT_EQ(shopRows(u"concat_ws('|', layout_id, store_id)"_s, u"oc_product_to_layout"_s, 25), u"2|0"_s);
    EXPECT_EQ(shopRows(u"concat_ws('|', image, sort_order)"_s, u"oc_product_image"_s, 25), u"catalog/Favicon.png|0"_s);
    // A successful upload clears both the product's flag and its price flag.
    EXPECT_EQ(flags(25), u"S|S"_s);

    // The shop gives the product its own pictures; the ERP changes the price alone.
    shop.exec(u"update oc_product set image = 'catalog/martelo.jpg';"
              "update oc_product_image set image = 'catalog/martelo-2.jpg', sort_order = 5"_s);
    erp.exec(u"update items_tabela set valor = 21.5, sincronizado = 'N'"_s);
    // Moving the clock checks that the second upload stamps date_available and date_modified with
    // the new run time.
    clock.current = naiveDateTime(QDate{2026, 12, 20}, QTime{9, 15});
    sendProducts(context(ShopMode::OpenCart));

    // Only the price and the dates change; the image the shop set itself is kept.
    EXPECT_EQ(shopRows(u"concat_ws('|', price, image, date_available, date_modified)"_s, u"oc_product"_s, 25),
              u"21.5000|catalog/martelo.jpg|2026-12-20|2026-12-20 09:15:00"_s);
    EXPECT_EQ(shopRows(u"concat_ws('|', image, sort_order)"_s, u"oc_product_image"_s, 25),
              u"catalog/martelo-2.jpg|5"_s);
    // The links, the store, the layout and the description each keep a single row, so a repeated
    // upload does not add duplicates.
    EXPECT_EQ(shopRows(u"category_id"_s, u"oc_product_to_category"_s, 25), u"3,37"_s);
    EXPECT_EQ(shopRows(u"store_id"_s, u"oc_product_to_store"_s, 25), u"0"_s);
    EXPECT_EQ(shopRows(u"layout_id"_s, u"oc_product_to_layout"_s, 25), u"2"_s);
    EXPECT_EQ(shopRows(u"language_id"_s, u"oc_product_description"_s, 25), u"1"_s);
    EXPECT_EQ(flags(25), u"S|S"_s);
}

TEST_F(ProductUploadTest, OpenCartCategoryLinksFollowGroupAndCombinedId)
{
    const struct
    {
        QString grupo;
        QString subgrupo;
        QString links;
        QString error; ///< empty when the product goes through
    } cases[] = {
        {u"3"_s, u"7"_s, u"3,37"_s, {}},
        {u"3"_s, u"null"_s, u"3"_s, {}},
        {u"null"_s, u"null"_s, u"0"_s, u"sem grupo e sem subgrupo"_s},
        {u"99999"_s, u"99999"_s, u"99999"_s,
         u"id combinado de grupo e subgrupo fora do limite: '9999999999' is not a valid integer value"_s},
    };
    // Each case uses a fresh code from 101 upward, so shop rows left by earlier cases never match
    // the one checked.
    int codigo = 100;
    for (const auto &c : cases) {
        ++codigo;
        SCOPED_TRACE((c.grupo + u'/' + c.subgrupo).toStdString());
        // Clears every flag left by earlier cases so that only the product added next is listed.
        erp.exec(u"update produto set sincronizado = 'S'; update items_tabela set sincronizado = 'S'"_s);
        addProduct(codigo, {{u"grupo"_s, c.grupo}, {u"subgrupo"_s, c.subgrupo}});
        // The run is kept so its summary can be read after the upload.
        RunContext &run = context(ShopMode::OpenCart);
        // The product fails alone: the phase goes on.
        sendProducts(run);
        const QList<FailedRow> expected{{u"produto"_s, QString::number(codigo), c.error}};
        EXPECT_EQ(run.counts.summary.failures, c.error.isEmpty() ? QList<FailedRow>{} : expected);
        // The 99999/99999 case still links group 99999, because the group link is written before
        // the combined id fails; with neither a group nor a subgroup, a category 0 link is left.
        EXPECT_EQ(shopRows(u"category_id"_s, u"oc_product_to_category"_s, codigo), c.links);
        // Written before the id is formed: description, catalogue row, store link.
        EXPECT_EQ(shopRows(u"language_id"_s, u"oc_product_description"_s, codigo), u"1"_s);
        EXPECT_EQ(shopRows(u"status"_s, u"oc_product"_s, codigo), u"1"_s);
        EXPECT_EQ(shopRows(u"store_id"_s, u"oc_product_to_store"_s, codigo), u"0"_s);
        const bool sent = c.error.isEmpty();
        // Layout and image rows, and the clearing of both flags, happen only for a product that
        // went through; a failed one stays flagged "N|N".
        EXPECT_EQ(countRows(u"oc_product_to_layout"_s, codigo), sent ? 1 : 0);
        EXPECT_EQ(countRows(u"oc_product_image"_s, codigo), sent ? 1 : 0);
        EXPECT_EQ(flags(codigo), sent ? u"S|S"_s : u"N|N"_s);
    }
}

TEST_F(ProductUploadTest, OpenCartHiddenProductIsOnlySwitchedOffWhereTheShopHasIt)
{
    addProduct(30);
    addProduct(31);
    // This first upload is what puts 30 and 31 into the shop before they are hidden.
    sendProducts(context(ShopMode::OpenCart));

    // 30 and 31 are in the shop; 32 and 33 never were. Only exactly "S" shows a product.
    erp.exec(u"update produto set mostrarnainternet = 'N', nome = 'Novo nome', sincronizado = 'N' where codigo = 30;"
             "update produto set mostrarnainternet = 's', sincronizado = 'N' where codigo = 31;"
             "update items_tabela set valor = 50"_s);
    addProduct(32, {{u"mostrarnainternet"_s, u"''"_s}});
    addProduct(33, {{u"mostrarnainternet"_s, u"null"_s}});
    sendProducts(context(ShopMode::OpenCart));

    // The hidden products are only switched off: status and viewed become 0, while the price stays
    // 19.9 despite the update to 50 and the name stays "Produto N" despite "Novo nome"; the
    // lowercase "s" of 31 hides it just as "N" does.
    for (const int codigo : {30, 31}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(shopRows(u"concat_ws('|', status, viewed, price)"_s, u"oc_product"_s, codigo), u"0|0|19.9000"_s);
        EXPECT_EQ(shopRows(u"name"_s, u"oc_product_description"_s, codigo), u"Produto %1"_s.arg(codigo));
        EXPECT_EQ(shopRows(u"category_id"_s, u"oc_product_to_category"_s, codigo), u"3,37"_s);
        EXPECT_EQ(countRows(u"oc_product_image"_s, codigo), 1);
        EXPECT_EQ(flags(codigo), u"S|S"_s);
    }
    // Products hidden before they ever reached the shop get no rows anywhere, yet their flags are
    // cleared all the same.
    for (const int codigo : {32, 33}) {
        SCOPED_TRACE(codigo);
        for (const QString &table : {u"oc_product"_s, u"oc_product_description"_s, u"oc_product_to_store"_s,
                                     u"oc_product_to_category"_s, u"oc_product_to_layout"_s, u"oc_product_image"_s})
            EXPECT_EQ(countRows(table, codigo), 0) << table.toStdString();
        EXPECT_EQ(flags(codigo), u"S|S"_s);
    }
}

TEST_F(ProductUploadTest, StockQuantityAndStatus)
{
    const struct
    {
        int codigo;
        QString movements; ///< est_items quantities, none when empty
        QString minimum;   ///< qtde_minima_ecomerce as an SQL literal
        QString expected;  ///< quantity|stock_status_id
    } cases[] = {
        {41, u"2, 0.5"_s, u"0"_s, u"2|7"_s}, // 2.5 rounds to the even 2
        {42, u"3.5"_s, u"0"_s, u"4|7"_s},    // 3.5 rounds to the even 4
        {43, u"0"_s, u"3"_s, u"3|5"_s},      // the minimum is larger
        {44, u"-4"_s, u"0"_s, u"0|5"_s},     // negative stock
        {45, {}, u"null"_s, u"0|5"_s},       // no movements at all
        {46, u"2.4"_s, u"2.6"_s, u"3|7"_s},  // both rounded before comparing
        {47, u"0.4"_s, u"0"_s, u"0|7"_s},    // status looks at the unrounded stock
    };
    // Both modes write quantity and stock_status_id to oc_product, and both must give the same
    // stock figures.
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        SCOPED_TRACE(modeName(mode).toStdString());
        // Both sides are emptied so that the second mode does not see rows left by the first.
        clearShop();
        erp.exec(u"delete from produto; delete from items_tabela; delete from est_items"_s);
        for (const auto &c : cases) {
            addProduct(c.codigo, {{u"qtde_minima_ecomerce"_s, c.minimum}});
            // An empty movements text splits into nothing, so the product has no est_items rows at
            // all.
            for (const QString &q : c.movements.split(u',', Qt::SkipEmptyParts))
                erp.exec(u"insert into est_items (produto, quantidade) values (%1, %2)"_s.arg(c.codigo).arg(q));
        }
        sendProducts(context(mode));
        for (const auto &c : cases)
            EXPECT_EQ(shopRows(u"concat_ws('|', quantity, stock_status_id)"_s, u"oc_product"_s, c.codigo), c.expected)
                << c.codigo;
    }
}

TEST_F(ProductUploadTest, DescriptionTextFallsBackToObservationThenName)
{
    const QString longObservation = QString{u"Observação "_s}.repeated(30); // 330 characters
    const struct
    {
        QString descricao;
        QString observacao;
        QString openCartDescription;
        QString wordPressDescription;
    } cases[] = {
        {u"'Descrição'"_s, u"'Obs'"_s, u"Descrição"_s, u"Descrição"_s},
        {u"''"_s, u"'Obs'"_s, u"Obs"_s, {}},
        {u"null"_s, u"null"_s, u"Produto 70"_s, {}},
        {u"'   '"_s, u"'Obs'"_s, u"   "_s, u"   "_s},
        {u"''"_s, u"'%1'"_s.arg(longObservation), longObservation, {}},
    };
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        for (const auto &c : cases) {
            SCOPED_TRACE((modeName(mode) + u' ' + c.descricao + u' ' + c.observacao.left(10)).toStdString());
            clearShop();
            erp.exec(u"delete from produto; delete from items_tabela"_s);
            addProduct(70, {{u"descricao"_s, c.descricao}, {u"observacao"_s, c.observacao}});
            sendProducts(context(mode));
            // OpenCart falls back from descricao to observacao and then to the name; WordPress
            // leaves the description empty unless descricao has text; a descricao of spaces counts
            // as text in both modes.
            const QString expected = mode == ShopMode::OpenCart ? c.openCartDescription : c.wordPressDescription;
            EXPECT_EQ(shopRows(u"description"_s, u"oc_product_description"_s, 70), expected);
            // meta_description is the description cut to 255 characters, which the 330-character
            // observation case exercises.
            EXPECT_EQ(shopRows(u"meta_description"_s, u"oc_product_description"_s, 70), expected.left(255));
        }
    }
}

TEST_F(ProductUploadTest, APriceFlagInTheConfiguredTableListsTheProduct)
{
    addProduct(50);            // own flag "S", price in table 1 "N"
    addProduct(51);            // own flag "S", price in table 1 "S", price in table 2 "N"
    addProduct(52, {}, false); // own flag "N", no price at all
    // After this, 50 is listed only through its table 1 price flag, 51 only through a table 2
    // price, which the configured table 1 ignores, and 52 only through its own flag.
    erp.exec(u"update produto set sincronizado = 'S' where codigo in (50, 51);"
             "update items_tabela set sincronizado = 'S' where produto = 51;"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (51, 2, 30, 'N')"_s);
    sendProducts(context(ShopMode::OpenCart));

    EXPECT_EQ(shopRows(u"price"_s, u"oc_product"_s, 50), u"19.9000"_s);
    EXPECT_EQ(flags(50), u"S|S"_s);
    // 51 is not uploaded, and its table 2 flag stays "N" because the upload only clears flags of
    // the table it reads.
    EXPECT_EQ(countRows(u"oc_product"_s, 51), 0);
    EXPECT_EQ(erp.scalar(u"select sincronizado from items_tabela where produto = 51 and tabela = 2"_s), u"N"_s);
    EXPECT_EQ(shopRows(u"price"_s, u"oc_product"_s, 52), u"0.0000"_s);
    EXPECT_EQ(flags(52), u"S|-"_s);
    // Two products were listed, 50 and 52.
    EXPECT_EQ(view.maximum, 2);
}

TEST_F(ProductUploadTest, WordPressWritesEveryProductWithItsModelLinkAndThePlaceholderEveryTime)
{
    // A product that is inactive, hidden and has no group: WordPress writes it anyway, with status
    // 0.
    addProduct(60, {{u"ativo"_s, u"'N'"_s},
                    {u"mostrarnainternet"_s, u"'N'"_s},
                    {u"cod_fabrica"_s, u"'F-60'"_s},
                    {u"descricao"_s, u"'Serrote'"_s},
                    {u"grupo"_s, u"null"_s},
                    {u"subgrupo"_s, u"null"_s}});
    addProduct(61, {{u"cod_fabrica"_s, u"'F-61'"_s}});
    sendProducts(context(ShopMode::WordPress));

    // In WordPress mode, model comes from cod_fabrica instead of the model table; the image is the
    // placeholder, and date_modified is the clock's day at midnight.
    EXPECT_EQ(shopRows(u"concat_ws('|', model, status, viewed, image, date_modified)"_s, u"oc_product"_s, 60),
              u"F-60|0|1|catalog/Favicon.png|2026-12-13 00:00:00"_s);
    EXPECT_EQ(shopRows(u"status"_s, u"oc_product"_s, 61), u"1"_s);
    // WordPress writes language 2, and the description carries descricao.
    EXPECT_EQ(shopRows(descriptionColumns, u"oc_product_description"_s, 60),
              u"60|2|Produto 60|Produto 60|Serrote|Produto 60|Serrote|Produto 60|60"_s);
    // The category link comes from the product's model (6), not from its group or subgroup, and no
    // layout row is written.
    EXPECT_EQ(shopRows(u"category_id"_s, u"oc_product_to_category"_s, 60), u"6"_s) << "linked to its model";
    EXPECT_EQ(countRows(u"oc_product_to_layout"_s, 60), 0);
    EXPECT_EQ(flags(60), u"S|S"_s);

    // Unlike OpenCart, the next upload overwrites the images the shop set with the placeholder,
    // while description and store rows stay single.
    shop.exec(u"update oc_product set image = 'catalog/serrote.jpg';"
              "update oc_product_image set image = 'catalog/serrote-2.jpg', sort_order = 5"_s);
    erp.exec(u"update produto set sincronizado = 'N' where codigo = 60"_s);
    sendProducts(context(ShopMode::WordPress));
    EXPECT_EQ(shopRows(u"image"_s, u"oc_product"_s, 60), u"catalog/Favicon.png"_s);
    EXPECT_EQ(shopRows(u"concat_ws('|', image, sort_order)"_s, u"oc_product_image"_s, 60), u"catalog/Favicon.png|0"_s);
    EXPECT_EQ(shopRows(u"category_id"_s, u"oc_product_to_category"_s, 60), u"6"_s);
    EXPECT_EQ(countRows(u"oc_product_description"_s, 60), 1);
    EXPECT_EQ(countRows(u"oc_product_to_store"_s, 60), 1);
}
