// --watch as systemd starts it: the real program with NOTIFY_SOCKET pointing at a datagram socket
// of the test's own, which receives what systemd would: READY=1, a STATUS= line after each run and
// the watchdog's pings.
#include "FaultProxy.h"
#include "SyncFixture.h"

#include "config/ConfigFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// One datagram and when it came, in milliseconds since the socket was made.
struct Notice
{
    QByteArray text;
    qint64 at{0};
};

/// The service manager's end of NOTIFY_SOCKET.
class NotifySocket
{
public:
    explicit NotifySocket(const QString &path)
        : m_path{path}
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        m_clock.start();
    }
    ~NotifySocket() { ::close(m_fd); }
    NotifySocket(const NotifySocket &) = delete;
    NotifySocket &operator=(const NotifySocket &) = delete;

    /// The first datagram from now on that starts with @p prefix, waiting at most @p limit;
    /// every one that came is kept in received.
    std::optional<Notice> waitFor(const QByteArray &prefix, std::chrono::milliseconds limit)
    {
        const qint64 until = m_clock.elapsed() + limit.count();
        while (m_clock.elapsed() < until) {
            pollfd wanted{m_fd, POLLIN, 0};
            if (::poll(&wanted, 1, static_cast<int>(until - m_clock.elapsed())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (size <= 0)
                continue;
            received.append({QByteArray{buffer, size}, m_clock.elapsed()});
            if (received.last().text.startsWith(prefix))
                return received.last();
        }
        return std::nullopt;
    }

    QString path() const { return m_path; }

    QList<Notice> received;

private:
    QString m_path;
    int m_fd{-1};
    QElapsedTimer m_clock;
};

class ServiceNotifyTest : public SyncFixture
{
protected:
    ~ServiceNotifyTest() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    /// Starts --watch on the fixture's settings with these TEMPO_* seconds, one run only (the next
    /// one ten minutes later), under a service manager that is the test.
    void startWatch(const QByteArray &timeouts, const QString &watchdogUsec = {})
    {
        settings.tempoecomerce = u"600000"_s;
        ConfigFile::write(configPath(), settings);
        QFile file{configPath()};
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(timeouts);
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"STATE_DIRECTORY"_s, dir.path());
        environment.insert(u"NOTIFY_SOCKET"_s, notify.path());
        environment.remove(u"WATCHDOG_USEC"_s);
        environment.remove(u"WATCHDOG_PID"_s);
        if (!watchdogUsec.isEmpty())
            environment.insert(u"WATCHDOG_USEC"_s, watchdogUsec);
        m_process.setProcessEnvironment(environment);
        m_process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--watch"_s, u"--config"_s, configPath()});
        ASSERT_TRUE(m_process.waitForStarted());
    }

    /// SIGTERM, as systemctl stop sends it: the service says it is stopping and ends with 0.
    void stopWatch()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        EXPECT_TRUE(notify.waitFor("STOPPING=1", 10s).has_value());
        ASSERT_TRUE(m_process.waitForFinished(30000));
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
    }

    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    QTemporaryDir dir;
    NotifySocket notify{dir.filePath(u"notify"_s)};
    QProcess m_process;
};

/// The gaps between the pings of @p notices, in milliseconds.
QList<qint64> pingGaps(const QList<Notice> &notices)
{
    QList<qint64> gaps;
    std::optional<qint64> last;
    for (const Notice &notice : notices) {
        if (notice.text != "WATCHDOG=1")
            continue;
        if (last)
            gaps.append(notice.at - *last);
        last = notice.at;
    }
    return gaps;
}

} // namespace

// Without WatchdogSec= in the unit, the service sets its own watchdog from its settings: one
// connect, one reply and one send at their TEMPO_* bounds, the run history's 5 s busy timeout and
// 10 s of margin. TEMPO_*=1 keeps it at 18 s, so that the pings come within seconds. The daily
// verification after the run keeps the watchdog on: it feeds it from every answer its links get.
TEST_F(ServiceNotifyTest, ReadyBeforeTheFirstRunThenItsStatusAndPingsAtHalfItsOwnWatchdog)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N')"_s);
    startWatch("TEMPO_CONEXAO=1\nTEMPO_LEITURA=1\nTEMPO_ESCRITA=1\nCONFERENCIA_DIARIA=1\n");

    const std::optional<Notice> ready = notify.waitFor("READY=1", 20s);
    ASSERT_TRUE(ready) << m_process.readAllStandardError().toStdString();
    EXPECT_EQ(ready->text, "READY=1\nWATCHDOG_USEC=18000000");
    EXPECT_EQ(notify.received.size(), 1) << "nothing before it";

    const std::optional<Notice> status = notify.waitFor("STATUS=", 20s);
    ASSERT_TRUE(status);
    const QString line = QString::fromUtf8(status->text);
    EXPECT_TRUE(line.startsWith(u"STATUS=última sincronização "_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u": ok, 0 pedidos; próxima às "_s)) << line.toStdString();
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s) << "the status follows the run";

    const std::optional<Notice> ping = notify.waitFor("WATCHDOG=1", 15s);
    ASSERT_TRUE(ping);
    EXPECT_GE(ping->at - ready->at, 8500) << "half of 18 s, not much sooner";
    EXPECT_LT(ping->at - ready->at, 13000) << "half of 18 s, not much later";
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like 'Conferência:%'"_s), u"1"_s)
        << "the verification ran";
    for (const Notice &notice : std::as_const(notify.received))
        EXPECT_NE(notice.text, "WATCHDOG_USEC=0") << "never off";
    stopWatch();
}

// With WatchdogSec= systemd sets WATCHDOG_USEC: the service announces no bound of its own and
// pings at half of systemd's.
TEST_F(ServiceNotifyTest, PingsAtHalfTheWatchdogSystemdSet)
{
    startWatch("TEMPO_CONEXAO=1\nTEMPO_LEITURA=1\nTEMPO_ESCRITA=1\n", u"2000000"_s);
    const std::optional<Notice> ready = notify.waitFor("READY=1", 20s);
    ASSERT_TRUE(ready) << m_process.readAllStandardError().toStdString();
    EXPECT_EQ(ready->text, "READY=1");

    // Whatever else comes meanwhile (the status), the pings keep coming.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(notify.waitFor("WATCHDOG=1", 3s)) << "ping " << i;
    const QList<qint64> gaps = pingGaps(notify.received);
    ASSERT_GE(gaps.size(), 3);
    for (const qint64 gap : gaps) {
        EXPECT_GE(gap, 800) << "about half of 2 s";
        EXPECT_LT(gap, 2000) << "always within systemd's bound";
    }
    stopWatch();
}

// A shop whose reply is held back for longer than TEMPO_LEITURA: the run ends by its own read
// timeout, well before the watchdog bound its settings give passes, so systemd never kills a
// service whose own timeouts still hold. The proxy holds every chunk 1.2 s: connecting (no TLS,
// TEMPO_CONEXAO=3) still goes through, the first reply after it waits longer than its 1 s.
TEST_F(ServiceNotifyTest, AStalledReplyEndsTheRunByItsOwnTimeoutBeforeTheWatchdogBound)
{
    FaultProxy shopLink;
    settings.shop.host = u"127.0.0.1"_s;
    settings.shop.port = QString::number(shopLink.port());
    settings.shop.tls = u"DESATIVADO"_s;
    shopLink.setDelay(1200ms);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N')"_s);
    startWatch("TEMPO_CONEXAO=3\nTEMPO_LEITURA=1\nTEMPO_ESCRITA=1\n");

    const std::optional<Notice> ready = notify.waitFor("READY=1", 20s);
    ASSERT_TRUE(ready) << m_process.readAllStandardError().toStdString();
    const qint64 bound = 20000; // 3 + 1 + 1 + 5 + 10 s
    EXPECT_EQ(ready->text, "READY=1\nWATCHDOG_USEC=20000000");
    const std::optional<Notice> status = notify.waitFor("STATUS=", std::chrono::milliseconds{bound});
    ASSERT_TRUE(status) << "the run did not end within the watchdog bound";
    // The shop lock is the first statement on the shop link, taken as the run connects: its reply
    // is the one that waits too long.
    EXPECT_TRUE(QString::fromUtf8(status->text).contains(u": erro em conexão, 0 pedidos"_s))
        << status->text.toStdString();
    // From READY to the end of the run, systemd heard from the service within every bound.
    qint64 last = ready->at;
    for (const Notice &notice : notify.received) {
        EXPECT_LT(notice.at - last, bound) << notice.text.toStdString();
        last = notice.at;
    }
    EXPECT_EQ(m_process.state(), QProcess::Running);
    shopLink.clear();
    stopWatch();
    EXPECT_TRUE(QString::fromUtf8(m_process.readAllStandardError()).contains(u"tempo de leitura esgotado (1 s)"_s));
}
