#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <chrono>

namespace vitrana {

struct Settings;

/// What systemd learns of the --watch service through sd_notify(3): that it is ready, how each
/// run went (STATUS=, shown by systemctl status) and that it is alive (WATCHDOG=1). Outside a
/// service (no NOTIFY_SOCKET), or in a build without libsystemd, it says nothing.
class ServiceNotifier
{
public:
    ServiceNotifier();
    ServiceNotifier(const ServiceNotifier &) = delete;
    ServiceNotifier &operator=(const ServiceNotifier &) = delete;

    /// The longest a healthy --watch may go without a ping: one connect, one reply and one send at
    /// the settings' TEMPO_* bounds, the run history's busy timeout, and a margin. Longer than any
    /// single wait a run may block on, so that only a stuck process misses it.
    static std::chrono::seconds ownWatchdog(const Settings &settings);
    /// The margin in ownWatchdog() for what no timeout bounds (name lookups, the local file system).
    static constexpr std::chrono::seconds watchdogMargin{10};

    /// READY=1, before the first run. The watchdog is systemd's when it set WATCHDOG_USEC, else
    /// @p ownBound, announced as WATCHDOG_USEC= with it; pings go out at half of it from now on.
    void ready(std::chrono::seconds ownBound);
    /// STATUS=@p line.
    void status(const QString &line);
    /// STOPPING=1.
    void stopping();
    /// WATCHDOG=1 when half the watchdog has passed since the last ping. A run calls it at each
    /// yield and each answer of a link; between runs the event loop's timer pings.
    void pingIfDue();

private:
    void ping();
    void send(const QByteArray &state);

    QTimer m_pingTimer;
    QElapsedTimer m_sinceLastPing;
    qint64 m_halfMs{0};
};

} // namespace vitrana
