// Security warnings: which hosts stay on this machine, and each warning logged once.
#include "SyncFixture.h"

#include "sync/run/ActivityLog.h"
#include "sync/run/RunMemory.h"
#include "sync/run/SaidOnce.h"
#include "sync/servers/SecurityWarnings.h"

#include <QHash>

#include <memory>
#include <vector>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using SecurityWarningsTest = SyncFixture;

/// The local store as two processes of one settings file share it.
class SharedMemory : public RunMemory
{
public:
    QString recall(const QString &name) override { return m_texts.value(name); }
    void remember(const QString &name, const QString &text) override { m_texts[name] = text; }

private:
    QHash<QString, QString> m_texts;
};

int rowsLike(const TestDatabase &db, const QString &start)
{
    return db.scalar(u"select count(*) from log_monitor where descricao like '%1%%'"_s.arg(start)).toInt();
}

} // namespace

TEST(SecurityWarningsHosts, OnlyLoopbackAndTheLocalSocketStayOnThisMachine)
{
    const std::pair<const char *, bool> hosts[] = {{"127.0.0.1", true},
                                                   {"127.5.5.5", true},
                                                   {"::1", true},
                                                   {"[::1]", true},
                                                   {"localhost", true},
                                                   {" LocalHost ", true},
                                                   {"", true},
                                                   {"/run/mysqld/mysqld.sock", true},
                                                   {"10.0.0.1", false},
                                                   {"192.168.0.10", false},
                                                   {"db.example", false},
                                                   {"127.example.com", false},
                                                   {"::ffff:10.0.0.1", false},
                                                   {"::ffff:127.0.0.1", true},
                                                   {"2001:db8::1", false},
                                                   {"localhost.example", false}};
    for (const auto &[host, local] : hosts)
        EXPECT_EQ(staysOnThisMachine(QString::fromUtf8(host)), local) << host;
}

TEST_F(SecurityWarningsTest, AWarningIsLoggedOncePerSettingsFileAndCauseAndNeverForAnIdleRun)
{
    settings.wcUrl = u"http://loja.example"_s;
    const QString warning = restAddressWarning(settings);
    ASSERT_FALSE(warning.isEmpty());
    SharedMemory memory;
    // A process of the settings file: its own log, and the store it shares when given.
    std::vector<std::unique_ptr<ActivityLog>> processes;
    const auto process = [&](RunMemory *store) -> ActivityLog & {
        processes.push_back(std::make_unique<ActivityLog>(cad, view));
        processes.back()->saidOnce().setStore(store);
        return *processes.back();
    };
    // What the run frame does with a run's notes at its end.
    const auto write = [](SecurityWarnings &run, ActivityLog &log) {
        for (const NotedWarning &noted : run.take())
            log.saidOnce().say(SaidTopic::SecurityWarning, noted.memoryName(), noted.text);
    };

    // An idle run notes it and drops it; the log and the memory stay as they were.
    ActivityLog &one = process(&memory);
    SecurityWarnings idle;
    idle.noteRestAddress(settings);
    idle.discard();
    write(idle, one);
    EXPECT_EQ(rowsLike(erp, u"Aviso:"_s), 0);

    // The first run with something to do logs it; the next process, sharing the memory, does not.
    SecurityWarnings first;
    first.noteRestAddress(settings);
    first.noteRestAddress(settings);
    write(first, one);
    SecurityWarnings second;
    second.noteRestAddress(settings);
    write(second, process(&memory));
    EXPECT_EQ(rowsLike(erp, u"Aviso: WC_URL usa http://"_s), 1);

    // Without a memory, each process gives it once.
    ActivityLog &alone = process(nullptr);
    SecurityWarnings runs;
    for (int run = 0; run < 2; ++run) {
        runs.noteRestAddress(settings);
        write(runs, alone);
    }
    EXPECT_EQ(rowsLike(erp, u"Aviso: WC_URL usa http://"_s), 2);
}
