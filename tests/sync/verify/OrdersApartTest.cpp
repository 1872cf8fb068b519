// The orders the import leaves out: --status counts them apart, --verify never calls them missing, --repair never marks them.
#include "ImportFixture.h"

#include "sync/imports/OrderFilter.h"
#include "sync/run/RunMemory.h"
#include "sync/verify/ShopVerifier.h"
#include "sync/verify/SyncStatus.h"

#include <QTimeZone>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class OrdersApartTest : public ImportFixture
{
protected:
    /// A shop order of customer 5 placed at @p dateAdded, in @p status and @p language, flagged @p flag.
    void order(int orderId, const QString &dateAdded, int status, const QString &flag = u"N"_s, int language = 1)
    {
        addOrder(orderId, 5, dateAdded, language);
        shopExec(u"update oc_order set order_status_id = %1, sincronizado = '%2' where order_id = %3"_s.arg(status)
                     .arg(flag)
                     .arg(orderId));
    }

    class Memory : public RunMemory
    {
    public:
        QString recall(const QString &name) override { return texts.value(name); }
        void remember(const QString &name, const QString &text) override { texts[name] = text; }
        QHash<QString, QString> texts;
    };
};

QDateTime at(const char *text)
{
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss"_s);
    moment.setTimeZone(QTimeZone::utc());
    return moment;
}

} // namespace

// The fixture's clock stands at 2026-12-13 10:30; CONFERENCIA_DIAS is 30.
TEST_F(OrdersApartTest, StatusCountsTheOrdersLeftOutApartWithTheOldestWaiting)
{
    settings.pedidosDesde = u"2026-01-01"_s;
    order(700, u"2025-06-01 10:00:00"_s, 1);            // before the start
    order(701, u"2025-07-01 10:00:00"_s, 7, u"N"_s, 2); // before the start, whatever else it is
    order(710, u"2026-11-20 10:00:00"_s, 1);            // waiting
    order(711, u"2026-02-01 09:15:00"_s, 2, u"N"_s, 2); // waiting, the oldest, another language
    order(720, u"2026-11-20 10:00:00"_s, 7);            // cancelled, recent
    order(721, u"2026-03-01 10:00:00"_s, 8);            // denied, older than CONFERENCIA_DIAS
    order(730, u"2026-11-25 10:00:00"_s, 0);            // a checkout never placed: nowhere
    order(740, u"2026-11-26 10:00:00"_s, 1, u"S"_s);    // imported
    addCustomer(41, u"Maria"_s, u"Souza"_s, {});
    shopExec(u"update oc_customer set date_added = '2026-10-02 08:00:00' where customer_id = 41"_s);

    const SyncStatus status = readSyncStatus(cad, settings);

    EXPECT_EQ(status.errors, QStringList{});
    EXPECT_EQ(status.pendingOf(RowKind::Orders), 2);
    ASSERT_TRUE(status.ordersApart);
    EXPECT_EQ(status.ordersApart->start, at("2026-01-01 00:00:00"));
    EXPECT_EQ(status.ordersApart->beforeStart, 2);
    EXPECT_EQ(status.ordersApart->otherLanguage, 0);
    EXPECT_EQ(status.ordersApart->ignoredRecent, 1);
    EXPECT_EQ(status.ordersApart->ignoredOld, 1);
    EXPECT_EQ(status.oldest.value(RowKind::Orders), at("2026-02-01 09:15:00"));
    EXPECT_EQ(status.oldest.value(RowKind::Customers), at("2026-10-02 08:00:00"));
    EXPECT_FALSE(status.oldest.contains(RowKind::Brands));
}

// With PEDIDOS_DESDE empty on an installation that had imported, the other languages' orders placed
// before the kept moment are counted apart, and the later ones wait.
TEST_F(OrdersApartTest, OtherLanguagesOlderOrdersAreCountedApart)
{
    settings.pedidosDesde = QString{};
    Memory memory;
    memory.texts[otherLanguagesMemoryName] = u"2026-06-01 00:00:00"_s;
    order(800, u"2026-01-05 10:00:00"_s, 1, u"S"_s); // what was imported before
    order(801, u"2026-05-01 10:00:00"_s, 1, u"N"_s, 2);
    order(802, u"2026-07-01 10:00:00"_s, 1, u"N"_s, 2);
    order(803, u"2026-04-01 10:00:00"_s, 1, u"N"_s, 1);

    const SyncStatus status = readSyncStatus(cad, settings, &memory);

    EXPECT_EQ(status.pendingOf(RowKind::Orders), 2);
    ASSERT_TRUE(status.ordersApart);
    EXPECT_EQ(status.ordersApart->otherLanguage, 1);
    EXPECT_EQ(status.ordersApart->beforeStart, 0);
    EXPECT_EQ(memory.texts.value(otherLanguagesMemoryName), u"2026-06-01 00:00:00"_s) << "a report keeps nothing";

    settings.conferenciaDias = 400;
    ShopVerifier verifier{cad, settings, log, clock};
    verifier.memory = &memory;
    EXPECT_EQ(verifier.verify().ordersApart.otherLanguage, 1);
}

// Shop orders flagged as imported that the ERP lacks: missing only when the import would take them.
TEST_F(OrdersApartTest, VerifyCallsMissingOnlyWhatTheImportWouldTakeAndRepairMarksOnlyThat)
{
    settings.pedidosDesde = u"2026-01-01"_s;
    settings.conferenciaDias = 400;                  // back to 2025-11-08: the window holds orders before the start
    order(750, u"2026-12-01 10:00:00"_s, 1, u"S"_s); // missing
    order(751, u"2025-12-30 10:00:00"_s, 1, u"S"_s); // before the start
    order(752, u"2026-12-02 10:00:00"_s, 7, u"S"_s); // cancelled
    order(753, u"2026-12-03 10:00:00"_s, 0, u"S"_s); // never placed

    const VerifyReport report = ShopVerifier{cad, settings, log, clock}.verify();
    ASSERT_FALSE(report.error) << report.error->toStdString();
    const VerifyReport::Kind *orders = report.kind(u"orders"_s);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->differ, 1);
    ASSERT_EQ(orders->rows.size(), 1);
    EXPECT_EQ(orders->rows[0].shop, 750);
    EXPECT_EQ(report.ordersApart.beforeStart, 1);
    EXPECT_EQ(report.ordersApart.ignoredStatus, 2);

    ShopVerifier repairer{cad, settings, log, clock};
    ASSERT_TRUE(repairer.repair(report));
    EXPECT_EQ(shop.scalar(
                  u"select group_concat(concat(order_id, ':', sincronizado) order by order_id) from oc_order"_s),
              u"750:N,751:S,752:S,753:S"_s);
}
