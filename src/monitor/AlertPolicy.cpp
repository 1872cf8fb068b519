// The alert policy: which alerts a run makes due (failing, no success, stuck row, recovered).
// Talks to the local run history (SQLite), where the alert state is kept.
#include "monitor/AlertPolicy.h"

#include "monitor/HistoryStore.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Keys of the alert state in the history store. AlertState::load reads six of them and afterRun
// writes those six back; watching_since is written only once.
const QString keyFailures = u"failures_in_a_row"_s;
const QString keyLastSuccess = u"last_success"_s;
const QString keyFailingSince = u"failing_since"_s;
const QString keyWatchingSince = u"watching_since"_s;
const QString keyAlert = u"alert"_s;
const QString keyAlertSince = u"alert_since"_s;
const QString keyLastError = u"last_error"_s;
// Only this exact text loads as firing; the "ok" that afterRun writes, or a missing value, loads
// as not firing.
const QString firingText = u"firing"_s;

QString stamp(const QDateTime &t)
{
    // An invalid time is stored as an empty string, which fromStamp turns back into an invalid
    // time, so a cleared time survives the round trip.
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString{};
}

QDateTime fromStamp(const QString &text)
{
    return text.isEmpty() ? QDateTime{} : QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

/// The operator's own local time, for the texts.
QString shown(const QDateTime &t)
{
    return t.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
}

} // namespace

AlertState AlertState::load(const HistoryStore &store)
{
    AlertState s;
    // A missing or empty value reads as 0 failures.
    s.failuresInARow = store.state(keyFailures).toInt();
    s.lastSuccess = fromStamp(store.state(keyLastSuccess));
    s.failingSince = fromStamp(store.state(keyFailingSince));
    s.firing = store.state(keyAlert) == firingText;
    s.firingSince = fromStamp(store.state(keyAlertSince));
    s.lastError = store.state(keyLastError);
    return s;
}

QList<AlertEvent> AlertPolicy::afterRun(HistoryStore &store, const RunRecord &run, const QDateTime &now,
                                        const AlertSettings &settings)
{
    AlertState s = AlertState::load(store);
    QDateTime watchingSince = fromStamp(store.state(keyWatchingSince));
    // Set from the first run ever taken in. Until a run succeeds, it stands in for the last
    // success in the no-success check.
    if (!watchingSince.isValid()) {
        watchingSince = run.started;
        store.setState(keyWatchingSince, stamp(watchingSince));
    }

    if (run.outcome == RunRecord::Outcome::Failed) {
        // Only the first failure of a streak sets failingSince. Example: three failures in a row
        // keep the first one's start.
        if (s.failuresInARow == 0)
            s.failingSince = run.started;
        ++s.failuresInARow;
        if (!run.lastError.isEmpty())
            s.lastError = run.lastError;
    } else if (run.outcome == RunRecord::Outcome::Ok) {
        s.failuresInARow = 0;
        s.failingSince = {};
        s.lastSuccess = now;
    } else if (run.skipped()) {
        // No failure of ours, so the streak stands as it is; but no success either: a lock held
        // elsewhere for long raises the alert of minutes without one, naming the holder.
        s.lastError = run.message;
    }

    QList<AlertEvent> events;
    const QDateTime successOrStart = s.lastSuccess.isValid() ? s.lastSuccess : watchingSince;
    // Only a run that went through ends an episode. A failed or skipped run while firing sends
    // nothing, so each episode gives one start message.
    if (s.firing && run.outcome == RunRecord::Outcome::Ok) {
        events << AlertEvent{u"recovered"_s,
                             u"vitrana: a sincronização voltou a funcionar (%1). Falhava desde %2."_s
                                 .arg(shown(now), shown(s.firingSince)),
                             s.firingSince, s.lastError};
        s.firing = false;
        s.firingSince = {};
    } else if (!s.firing) {
        // Example with the setting at 3: the third failure in a row fires "failing", dated to the
        // streak's first failure. The fourth finds firing already set and adds nothing.
        if (settings.failuresInARow > 0 && s.failuresInARow >= settings.failuresInARow) {
            events << AlertEvent{u"failing"_s,
                                 u"vitrana: %1 sincronizações seguidas falharam, desde %2. Último erro: %3"_s
                                     .arg(s.failuresInARow)
                                     .arg(shown(s.failingSince), s.lastError),
                                 s.failingSince, s.lastError};
        } else if (settings.minutesWithoutSuccess > 0 && run.outcome != RunRecord::Outcome::Ok
                   && successOrStart.secsTo(now) >= qint64{settings.minutesWithoutSuccess} * 60) {
            // Tried only when "failing" did not fire, and never for an Ok run. Example with 30
            // minutes: last success at 10:00 and a failed run ending at 10:31 gives 1860 ≥ 1800
            // seconds, and the text says 31 minutes.
            events << AlertEvent{u"no_success"_s,
                                 u"vitrana: nenhuma sincronização concluída há %1 minutos (desde %2). "
                                 "Último erro: %3"_s.arg(successOrStart.secsTo(now) / 60)
                                     .arg(shown(successOrStart), s.lastError),
                                 successOrStart, s.lastError};
        }
        if (!events.isEmpty()) {
            s.firing = true;
            // The episode is dated from the event that opened it: failingSince for "failing", the
            // last success (or the watch start) for "no_success".
            s.firingSince = events.first().since;
        }
    }

    // Stuck rows are checked whether or not an episode is firing. Their threshold is the same
    // ALERTA_MINUTOS, and each event is dated to the cutoff instant.
    if (settings.minutesWithoutSuccess > 0) {
        const bool complete = run.outcome == RunRecord::Outcome::Ok;
        const QDateTime before = now.addSecs(-qint64{settings.minutesWithoutSuccess} * 60);
        for (const FailedRow &row : store.stuckRows(run.failedRows, complete, now, before))
            events << AlertEvent{u"stuck_row"_s,
                                 u"vitrana: %1 %2 falha há mais de %3 minutos: %4"_s.arg(row.kind, row.key)
                                     .arg(settings.minutesWithoutSuccess)
                                     .arg(row.message),
                                 before, row.message};
    }

    // The state is written back only after all events are decided, so the next run's load sees
    // this run's outcome.
    store.setState(keyFailures, QString::number(s.failuresInARow));
    store.setState(keyLastSuccess, stamp(s.lastSuccess));
    store.setState(keyFailingSince, stamp(s.failingSince));
    store.setState(keyAlert, s.firing ? firingText : u"ok"_s);
    store.setState(keyAlertSince, stamp(s.firingSince));
    store.setState(keyLastError, s.lastError);
    return events;
}

QList<AlertEvent> AlertPolicy::shopCancellations(const QStringList &lines, const QDateTime &now)
{
    QList<AlertEvent> events;
    // Stateless: every line given becomes one event, and an empty list gives no events.
    for (const QString &line : lines)
        events << AlertEvent{u"cancelled_in_shop"_s, u"vitrana: "_s + line, now, QString{}};
    return events;
}

} // namespace vitrana
