// Faults of the whole ERP server (a right the login lacks, a missing table, a read-only server)
// are no bad rows: the run is recorded as failed, so that the failure count grows and the alerts
// fire, in both modes.
#include "ImportFixture.h"

#include "monitor/HistoryStore.h"
#include "monitor/RunMonitor.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class ServerFaultTest;

struct ServerFault
{
    const char *name;
    /// Breaks the ERP; what it returns undoes the break at the end of the test.
    std::function<std::function<void()>(ServerFaultTest &)> apply;
    /// A part of the error the run reports.
    QString error;
};

class ServerFaultTest : public ImportFixture, public ::testing::WithParamInterface<std::tuple<ShopMode, int>>
{
public:
    ServerFaultTest() { core.monitor.open(dir.filePath(u"historico.sqlite"_s)); }

    /// An ERP login of its own, with the rights @p grant gives it on each ERP table; the run uses it.
    /// Returns what drops it.
    std::function<void()> useLogin(const std::function<QString(const QString &table)> &grant)
    {
        const ServerValues server = cad.con.server();
        const QString account = u"'%1'@'%2'"_s.arg(u"semdireito_"_s
                                                       + QString::number(QCoreApplication::applicationPid()),
                                                   server.host);
        erp.exec(u"create user %1 identified by '%2'"_s.arg(account, server.password));
        for (const QString &table : erp.rows(u"select table_name from information_schema.tables "
                                             "where table_schema = database()"_s))
            erp.exec(u"grant %1 on `%2` to %3"_s.arg(grant(table), table, account));
        settings.erp.user = account.section(u'\'', 1, 1);
        return [this, account] { erp.exec(u"drop user %1"_s.arg(account)); };
    }

    QTemporaryDir dir;
};

const QString allRights = u"select, insert, update, delete"_s;

const QList<ServerFault> &faults()
{
    static const QList<ServerFault> list{
        {"no insert on pedido",
         [](ServerFaultTest &t) {
             return t.useLogin(
                 [](const QString &table) { return table == u"pedido" ? u"select, update, delete"_s : allRights; });
         },
         u"INSERT command denied"_s},
        {"items_pedido renamed",
         [](ServerFaultTest &t) -> std::function<void()> {
             t.erp.exec(u"rename table items_pedido to items_pedido_antigo"_s);
             return [] {};
         },
         u"items_pedido' doesn't exist"_s},
        {"read-only server",
         [](ServerFaultTest &t) -> std::function<void()> {
             const std::function<void()> drop = t.useLogin([](const QString &) { return allRights; });
             t.erp.exec(u"set global read_only = 1"_s);
             return [&t, drop] {
                 t.erp.exec(u"set global read_only = 0"_s);
                 drop();
             };
         },
         u"--read-only"_s},
    };
    return list;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<ShopMode, int>> &info)
{
    std::string name = faults()[std::get<1>(info.param)].name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return (std::get<0>(info.param) == ShopMode::OpenCart ? "OpenCart_" : "WordPress_") + name;
}

} // namespace

TEST_P(ServerFaultTest, IsAFailedRunNotABadRow)
{
    const auto [mode, index] = GetParam();
    const ServerFault &fault = faults()[index];
    settings.shopMode = mode;
    addMariasOrder();
    const auto undo = qScopeGuard(fault.apply(*this));

    syncTimer.stop();
    sync.requestRun();

    const RunSummary &summary = sync.lastSummary();
    EXPECT_TRUE(summary.lastError.contains(fault.error)) << summary.lastError.toStdString();
    EXPECT_TRUE(summary.failures.isEmpty()) << "no row is blamed";
    EXPECT_FALSE(summary.failedSteps.isEmpty());
    EXPECT_EQ(summary.stoppedAt.has_value(), mode == ShopMode::OpenCart) << "WordPress mode goes on";
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 900"_s), u"N"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 900"_s), u"0"_s);

    HistoryStore *store = core.monitor.store();
    ASSERT_NE(store, nullptr);
    const std::optional<RunRecord> newest = store->newest();
    ASSERT_TRUE(newest);
    EXPECT_TRUE(newest->failed());
    EXPECT_EQ(store->state(u"failures_in_a_row"_s), u"1"_s);
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFaultTest,
                         ::testing::Combine(::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                                            ::testing::Range(0, 3)),
                         caseName);
