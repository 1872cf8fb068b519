// The program's columns on a live shop: db/shop-columns.sql adds them (twice over, or the missing
// ones), and a shop without them is told which to add, by the connection test, --status and a run.
#include "LiveShop.h"
#include "SyncFixture.h"

#include "data/Cad.h"
#include "sync/Synchronizer.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/ShopColumns.h"
#include "sync/verify/SyncStatus.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using ShopColumnsTest = SyncFixture;

/// Each column of @p db in the tables of @p reference, as "table|column|position|type|nullable|default".
QStringList columnsOf(const TestDatabase &db, const TestDatabase &reference)
{
    return db.rows(u"select TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, "
                   "ifnull(COLUMN_DEFAULT, 'NULL') from information_schema.COLUMNS where TABLE_SCHEMA = database() "
                   "and TABLE_NAME in (select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = '%1') "
                   "order by TABLE_NAME, ORDINAL_POSITION"_s.arg(reference.name()));
}

QStringList named(const QList<ShopColumn> &columns)
{
    QStringList out;
    for (const ShopColumn &c : columns)
        out << c.table + u'.' + c.column;
    return out;
}

const QString allMissing = u"a loja não tem as colunas oc_manufacturer.marca, oc_weight_class_description.unidade, "
                           "oc_category_description.grupo, oc_category_description.subgrupo, oc_attribute.subgrupo, "
                           "oc_product.produto, oc_product_description.produto, oc_customer.cliente, "
                           "oc_customer.sincronizado, oc_order.sincronizado: aplique db/shop-columns.sql"_s;

} // namespace

TEST_F(ShopColumnsTest, TheFileGivesAStockShopTheSchemasColumnsWithItsRowsNotOursAndMayRunAgain)
{
    LiveShop live{erp, shop, LiveShop::Columns::Missing};
    const TestDatabase reference{{u"shop.sql"_s}};
    cad.con_externo.open();
    EXPECT_EQ(missingShopColumns(cad.con_externo), programShopColumns());
    const QString orders = shop.scalar(u"select count(*) from oc_order"_s);
    ASSERT_NE(orders, u"0"_s);

    shop.load(u"shop-columns.sql"_s);
    shop.load(u"shop-columns.sql"_s); // a second time changes nothing
    EXPECT_EQ(missingShopColumns(cad.con_externo), QList<ShopColumn>{});
    // Column by column (place, type, NULL, default) as db/shop.sql makes them.
    EXPECT_EQ(columnsOf(shop, reference), columnsOf(reference, reference));
    // The rows already there are the shop's own and wait for the import.
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order where sincronizado = 'N'"_s), orders);
    EXPECT_EQ(shop.rows(u"select distinct concat_ws('|', ifnull(cliente, 'NULL'), sincronizado) from oc_customer"_s),
              QStringList{u"NULL|N"_s});
    for (const ShopColumn &c : programShopColumns()) {
        if (c.column != u"sincronizado"_s) {
            EXPECT_EQ(shop.scalar(u"select count(*) from %1 where %2 is not null"_s.arg(c.table, c.column)), u"0"_s)
                << c.table.toStdString();
        }
    }

    // A shop that has some of them gets the others, and a shop the shop software writes to after
    // it gives its new orders the flag "N".
    shop.exec(u"alter table oc_order drop column sincronizado; alter table oc_attribute drop column subgrupo"_s);
    EXPECT_EQ(named(missingShopColumns(cad.con_externo)),
              (QStringList{u"oc_attribute.subgrupo"_s, u"oc_order.sincronizado"_s}));
    shop.load(u"shop-columns.sql"_s);
    EXPECT_EQ(columnsOf(shop, reference), columnsOf(reference, reference));
    live.placeOrder(90, 101, 100, 1, 2, 1);
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 90"_s), u"N"_s);
}

TEST_F(ShopColumnsTest, AShopWithoutTheColumnsIsToldWhichAndTheFileByTheConnectionTestStatusAndRun)
{
    EXPECT_EQ(missingShopColumnsText({}), QString{});
    EXPECT_EQ(missingShopColumnsText({{u"oc_order"_s, u"sincronizado"_s}}),
              u"a loja não tem a coluna oc_order.sincronizado: aplique db/shop-columns.sql"_s);

    LiveShop live{erp, shop, LiveShop::Columns::Missing};
    const ConnectionTestResult test = testShopConnection(cad, settings);
    EXPECT_FALSE(test.ok);
    EXPECT_TRUE(test.message.startsWith(u"Conexão EXTERNA ok!\n"_s)) << test.message.toStdString();
    EXPECT_TRUE(test.message.endsWith(u'\n' + allMissing)) << test.message.toStdString();

    const SyncStatus status = readSyncStatus(cad, settings);
    EXPECT_TRUE(status.errors.contains(allMissing)) << status.errors.join(u'\n').toStdString();

    // A run names them at the first list that reads one (the customers' in OpenCart mode, which
    // stops there; WordPress mode goes on, and each of its lists of shop rows names them again).
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        settings.shopMode = mode;
        view.statuses.clear();
        sync.requestRun();
        EXPECT_TRUE(sync.lastRunFailed());
        EXPECT_TRUE(view.messages().contains(u"Erro no recebimento de clientes. Erro: "_s + allMissing))
            << view.messages().join(u'\n').toStdString();
        EXPECT_TRUE(view.messages().filter(u"Unknown column"_s).filter(u"Erro n"_s).isEmpty())
            << view.messages().join(u'\n').toStdString();
    }

    // Applied, the next run goes through the check and on.
    live.applyColumns();
    settings.shopMode = ShopMode::OpenCart;
    view.statuses.clear();
    sync.requestRun();
    EXPECT_TRUE(view.messages().filter(u"shop-columns.sql"_s).isEmpty()) << view.messages().join(u'\n').toStdString();
    EXPECT_EQ(erp.scalar(u"select count(*) from marca where sincronizado = 'N'"_s), u"0"_s);
}
