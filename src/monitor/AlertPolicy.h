#pragma once

#include "monitor/RunRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vitrana {

class HistoryStore;

/// When to alert: ALERTA_FALHAS failed runs in a row, or ALERTA_MINUTOS minutes without a run
/// that went through; 0 turns either off. A run skipped for a lock held elsewhere is no failure
/// but no success either: it counts toward ALERTA_MINUTOS only. ALERTA_URL receives the alerts.
struct AlertSettings
{
    int failuresInARow{3};
    int minutesWithoutSuccess{30};
    QString url;
};

/// One message about an episode: its start ("failing", "no_success"), a row that keeps failing
/// ("stuck_row") or its end ("recovered"); or about one finding: an imported order the shop has
/// cancelled since ("cancelled_in_shop").
struct AlertEvent
{
    QString event;
    QString text;    ///< for people; chat webhooks show it as it is
    QDateTime since; ///< UTC; when the episode (or the row's failing) began
    QString lastError;
};

/// The alert state as the local history keeps it.
struct AlertState
{
    int failuresInARow{0};
    QDateTime lastSuccess;  ///< UTC; invalid before the first run that went through
    QDateTime failingSince; ///< UTC; the first failed run of the current streak
    bool firing{false};
    QDateTime firingSince;
    QString lastError;

    /// Reads the state from @p store (a fresh store gives the default state).
    static AlertState load(const HistoryStore &store);
};

/// Decides the alerts: one per episode, then one message once runs go through again. Keeps its
/// state in the local history, so that a restart neither forgets an episode nor repeats it.
class AlertPolicy
{
public:
    /// Takes the run that just ended (already recorded) into the state kept in @p store, at
    /// @p now, and returns the alerts now due. Throws what the store throws.
    static QList<AlertEvent> afterRun(HistoryStore &store, const RunRecord &run, const QDateTime &now,
                                      const AlertSettings &settings);

    /// One alert per line of an imported order the shop has cancelled since (named once, when
    /// found at @p now): the ERP's staff are to settle its ERP order, whatever the runs do.
    static QList<AlertEvent> shopCancellations(const QStringList &lines, const QDateTime &now);
};

} // namespace vitrana
