// A long --watch against failing links keeps trying with descriptors and memory flat.
#include "FaultProxy.h"
#include "SyncFixture.h"

#include "config/ConfigFile.h"
#include "sync/run/RunSummary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>
#include <tuple>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

/// The real executable in --watch with a few milliseconds between runs, each link through a fault
/// proxy of its own, so that the test can take either database away and give it back.
class WatchSoakTest : public SyncFixture
{
protected:
    struct Usage
    {
        qsizetype descriptors{0};
        qint64 rssKb{0};
    };

    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    /// Reads what the program printed so far and counts the runs that ended well or failed.
    void pump()
    {
        take(m_out, process.readAllStandardOutput());
        take(m_err, process.readAllStandardError());
    }

    /// Waits, reading the program's output, until @p done holds; false when the test's time is up
    /// or the program ended.
    bool waitUntil(const std::function<bool()> &done)
    {
        while (!done()) {
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            process.waitForReadyRead(50);
            pump();
        }
        return true;
    }

    /// Open file descriptors and resident memory of the program, the highest of a few samples, so
    /// that a link being reconnected at the moment of one sample does not count.
    Usage usage()
    {
        Usage most;
        const QString proc = u"/proc/%1/"_s.arg(process.processId());
        for (int i = 0; i < 5; ++i) {
            const QDir fd{proc + u"fd"_s};
            most.descriptors = std::max(most.descriptors,
                                        fd.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
            QFile status{proc + u"status"_s};
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmRSS:"))
                        most.rssKb = std::max(most.rssKb, line.mid(6).trimmed().split(' ').value(0).toLongLong());
                }
            }
            process.waitForReadyRead(20);
            pump();
        }
        return most;
    }

    QTemporaryDir dir;
    QProcess process;
    QDeadlineTimer deadline{60s};
    int completed{0};
    int failed{0};

    /// What the test failure message needs to tell what happened.
    std::string story() const
    {
        return u"%1 runs completed, %2 failed; the last lines:\n%3"_s.arg(completed)
            .arg(failed)
            .arg(m_tail)
            .toStdString();
    }

private:
    void take(QByteArray &pending, const QByteArray &more)
    {
        // Without a terminal the lines go to standard error with the priority a journal reads.
        static const QRegularExpression priority{u"^<\\d>"_s};
        pending += more;
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            line.remove(priority);
            // Every run ends with its summary, which says whether it completed.
            if (const std::optional<bool> outcome = RunSummary::outcomeOf(line))
                ++(*outcome ? completed : failed);
            m_tail = (m_tail + line + u'\n').right(2000);
        }
    }

    QByteArray m_out; ///< a line not yet whole
    QByteArray m_err;
    QString m_tail; ///< the last lines, for a failure message
};

} // namespace

TEST_F(WatchSoakTest, KeepsTryingAfterFailingRunsAndHoldsDescriptorsAndMemoryFlat)
{
    FaultProxy erpProxy, shopProxy;
    settings.erp.host = u"127.0.0.1"_s;
    settings.erp.port = QString::number(erpProxy.port());
    settings.shop.host = u"127.0.0.1"_s;
    settings.shop.port = QString::number(shopProxy.port());
    settings.tempoecomerce = u"1"_s; // the smallest interval that ticks
    settings.tempoconexao = u"1"_s;  // a stalled link fails a run within a second
    settings.tempoleitura = u"1"_s;
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N')"_s);

    process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--watch"_s, u"--config"_s, configPath()});
    ASSERT_TRUE(process.waitForStarted());

    // Each database goes away in turn, then the shop link stalls; the runs fail, and once the
    // link is back the next tick's run completes again. A stalled run waits out a timeout, so one
    // of those a round is enough.
    enum class Fault { Refused, Stalled };
    const auto round = [&](int number) {
        for (const auto &[proxy, fault, failures] :
             {std::tuple{&erpProxy, Fault::Refused, 25}, std::tuple{&shopProxy, Fault::Refused, 25},
              std::tuple{&shopProxy, Fault::Stalled, 1}}) {
            fault == Fault::Refused ? proxy->refuse(true) : proxy->stall(true);
            const int failedBefore = failed;
            EXPECT_TRUE(waitUntil([&] { return failed >= failedBefore + failures; }))
                << "round " << number << ", link " << proxy->port() << " at fault: " << story();
            proxy->clear();
            const int completedBefore = completed;
            EXPECT_TRUE(waitUntil([&] { return completed >= completedBefore + 25; }))
                << "round " << number << ", link " << proxy->port() << " back: " << story();
        }
    };

    // Warm-up: the client library, Qt and the allocator settle in, on every path once.
    ASSERT_TRUE(waitUntil([&] { return completed >= 25; })) << story();
    round(0);
    const Usage warm = usage();
    for (int number = 1; number <= 4 && !HasFailure(); ++number)
        round(number);
    const Usage end = usage();
    RecordProperty("runs", completed + failed);
    RecordProperty("descriptors", u"%1 -> %2"_s.arg(warm.descriptors).arg(end.descriptors).toStdString());
    RecordProperty("rss_kb", u"%1 -> %2"_s.arg(warm.rssKb).arg(end.rssKb).toStdString());

    EXPECT_LE(end.descriptors, warm.descriptors + 1) << story();
    // AddressSanitizer holds freed memory back for a while, so memory only says something in a
    // plain build; there, its leak check at the program's exit takes over.
    if (!addressSanitizer) {
        EXPECT_LE(end.rssKb, warm.rssKb + 256) << story();
    }

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    pump();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << story();
    EXPECT_EQ(process.exitCode(), 0) << story();
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado) from marca"_s), u"S,S"_s);
}
