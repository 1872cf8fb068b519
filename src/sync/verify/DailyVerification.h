#pragma once

#include <QDate>
#include <QStringList>

namespace vitrana {

class ActivityLog;
class Cad;
class Clock;
class RunMemory;
struct Settings;

/// The verification the service runs once a day when `CONFERENCIA_DIARIA` is on: its counts go
/// to the activity log, and so does each imported order the shop has cancelled since (once);
/// nothing else is written.
class DailyVerification
{
public:
    DailyVerification(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock);

    /// Verifies and logs the summary when the setting is on and no verification ran yet on the
    /// clock's current day; otherwise does nothing. Call it between runs only: it reconnects both
    /// links. Returns whether it verified. Never throws.
    bool runIfDue();

    /// The lines of the shop's cancellations the last verification logged for the first time.
    const QStringList &cancellationsSaid() const { return m_cancellationsSaid; }

    /// What runs remember, only read by the verification (ShopVerifier::memory).
    RunMemory *memory{nullptr};

private:
    Cad &m_cad;
    Settings &m_settings;
    ActivityLog &m_log;
    Clock &m_clock;
    QDate m_lastDay;
    QStringList m_cancellationsSaid;
};

} // namespace vitrana
