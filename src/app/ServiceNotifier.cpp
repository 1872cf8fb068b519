// What the --watch service tells systemd through sd_notify: ready, each run's status line, watchdog pings.
// Talks to no database server; only to systemd's notify socket (NOTIFY_SOCKET).
#include "app/ServiceNotifier.h"

#include "config/Settings.h"
#include "monitor/HistoryStore.h"
#include "sync/servers/ConnectionSetup.h"

#ifdef VITRANA_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace vitrana {

ServiceNotifier::ServiceNotifier()
{
    // A coarse timer may fire early by a twentieth of its interval; pings keep their spacing.
    m_pingTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_pingTimer, &QTimer::timeout, &m_pingTimer, [this] { ping(); });
}

std::chrono::seconds ServiceNotifier::ownWatchdog(const Settings &settings)
{
    LinkTimeouts timeouts;
    try {
        timeouts = linkTimeouts(settings);
    } catch (const std::exception &) {
        // Checked before --watch starts; the defaults only stand in for a value read since.
    }
    const auto busy = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::milliseconds{HistoryStore::busyTimeoutMs});
    return std::chrono::seconds{timeouts.connect + timeouts.read + timeouts.write} + busy + watchdogMargin;
}

void ServiceNotifier::ready(std::chrono::seconds ownBound)
{
#ifdef VITRANA_HAVE_SYSTEMD
    // Not started by systemd (a terminal, a script): nothing to tell and nobody watching.
    if (qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
        return;
    std::chrono::microseconds bound{ownBound};
    QByteArray state{"READY=1"};
    uint64_t systemdBound{0};
    if (sd_watchdog_enabled(1, &systemdBound) > 0)
        bound = std::chrono::microseconds{systemdBound};
    else
        state += "\nWATCHDOG_USEC=" + QByteArray::number(static_cast<qint64>(bound.count()));
    send(state);
    m_halfMs = std::chrono::duration_cast<std::chrono::milliseconds>(bound).count() / 2;
    m_sinceLastPing.start();
    m_pingTimer.start(static_cast<int>(m_halfMs));
#else
    Q_UNUSED(ownBound);
#endif
}

void ServiceNotifier::status(const QString &line)
{
    send("STATUS=" + line.toUtf8());
}

void ServiceNotifier::stopping()
{
    send("STOPPING=1");
}

void ServiceNotifier::pingIfDue()
{
    if (m_halfMs > 0 && m_sinceLastPing.isValid() && m_sinceLastPing.elapsed() >= m_halfMs)
        ping();
}

void ServiceNotifier::ping()
{
    send("WATCHDOG=1");
    m_sinceLastPing.start();
    // From now, whichever path pinged: the timer never adds a ping of its own right after one.
    m_pingTimer.start(static_cast<int>(m_halfMs));
}

void ServiceNotifier::send(const QByteArray &state)
{
#ifdef VITRANA_HAVE_SYSTEMD
    // Without NOTIFY_SOCKET (not a service) this does nothing and says so by its result.
    sd_notify(0, state.constData());
#else
    Q_UNUSED(state);
#endif
}

} // namespace vitrana
