// The run record: one run as the local history keeps it, its outcome's names and its JSON parts.
// Talks to no server: HistoryStore stores what it holds.
#include "monitor/RunRecord.h"

#include "sync/run/RowKinds.h"
#include "sync/run/RunSummary.h"
#include "sync/servers/RunLocks.h"

#include <QJsonObject>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// The direction names that PhaseRows::direction holds.
const QString sent = u"sent"_s;
const QString received = u"received"_s;

// Sums the rows of every phase with the given direction. No phases, or none in that direction,
// gives 0.
int total(const QList<PhaseRows> &phases, const QString &direction)
{
    int rows = 0;
    for (const PhaseRows &p : phases)
        if (p.direction == direction)
            rows += p.rows;
    return rows;
}

} // namespace

// Only an Ok outcome can be idle. A Failed run with no rows is not idle, so it is never merged
// into an idle record.
bool RunRecord::idle() const
{
    return outcome == Outcome::Ok && failedRowCount == 0 && rowsSent() == 0 && rowsReceived() == 0;
}

int RunRecord::rowsSent() const
{
    return total(phases, sent);
}

int RunRecord::rowsReceived() const
{
    return total(phases, received);
}

// Failed shows the step that ended the run when stoppedAt is set, otherwise a general wording.
QString RunRecord::outcomeText() const
{
    switch (outcome) {
    case Outcome::Ok:
        return u"concluída"_s;
    case Outcome::Failed:
        return stoppedAt.isEmpty() ? u"com erros"_s : u"interrompida em "_s + stoppedAt;
    case Outcome::Stopped:
        return u"interrompida a pedido"_s;
    case Outcome::Skipped:
        return u"não iniciada (%1)"_s.arg(RunLocks::busyMessage());
    }
    // Reached only for a value outside the enum. It gives empty text.
    return {};
}

// These names build the "runs_<name>" keys that metricsText and historyHasImported read, so
// changing one breaks those totals.
QString RunRecord::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        return u"ok"_s;
    case Outcome::Failed:
        return u"failed"_s;
    case Outcome::Stopped:
        return u"stopped"_s;
    case Outcome::Skipped:
        return u"skipped"_s;
    }
    return {};
}

// The reverse of outcomeName. Any unknown or empty name reads as Ok.
RunRecord::Outcome RunRecord::outcomeFromName(const QString &name)
{
    if (name == u"failed")
        return Outcome::Failed;
    if (name == u"stopped")
        return Outcome::Stopped;
    if (name == u"skipped")
        return Outcome::Skipped;
    return Outcome::Ok;
}

// A skipped run returns early with every kind at 0 rows. Any other run gets an outcome, its error
// and message, and the rows handled per kind.
RunRecord RunRecord::fromSummary(const RunSummary &summary, const QList<FailedRow> &failedRows)
{
    RunRecord r;
    // An invalid finish time is replaced by now in UTC.
    const QDateTime end = summary.finished.isValid() ? summary.finished : QDateTime::currentDateTimeUtc();
    // Start is end minus duration: an end of 12:01:30 with 90000 ms gives 12:00:00.
    r.started = end.addMSecs(-summary.milliseconds).toUTC();
    r.lastStarted = r.started;
    r.milliseconds = summary.milliseconds;
    if (summary.skipped) {
        r.outcome = Outcome::Skipped;
        // Who kept the run waiting: the operator (or the alert) can look that session up.
        r.message = summary.heldBy.isEmpty() ? RunLocks::busyMessage()
                                             : u"%1: trava com a %2"_s.arg(RunLocks::busyMessage(), summary.heldBy);
        // Every kind is still listed with 0 rows, so the record has the same phases as any other.
        for (const RowKindEntry &kind : rowKinds())
            r.phases << PhaseRows{kind.key, kind.direction(), 0};
        return r;
    }
    // A failed run ended early or had a phase fail; a stop asked for is neither a failure nor a success.
    if (!summary.failedSteps.isEmpty() || summary.stoppedAt)
        r.outcome = Outcome::Failed;
    else if (summary.stopRequested)
        r.outcome = Outcome::Stopped;
    if (summary.stoppedAt)
        r.stoppedAt = stepName(*summary.stoppedAt);
    r.lastError = summary.lastError;
    r.message = summary.text();
    for (const RowKindEntry &kind : rowKinds())
        r.phases << PhaseRows{kind.key, kind.direction(), kind.handled(summary)};
    r.failedRowCount = summary.failedRows;
    r.failedRows = failedRows;
    return r;
}

// Keeps the order of the list, which fromSummary fills in rowKinds() order.
QJsonArray phasesJson(const QList<PhaseRows> &phases)
{
    QJsonArray array;
    for (const PhaseRows &p : phases)
        array.append(QJsonObject{{u"phase"_s, p.phase}, {u"direction"_s, p.direction}, {u"rows"_s, p.rows}});
    return array;
}

// A missing field reads as an empty text or 0, and a non-object entry gives an all-empty row
// rather than an error.
QList<PhaseRows> phasesFromJson(const QJsonArray &array)
{
    QList<PhaseRows> phases;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        phases << PhaseRows{o.value(u"phase"_s).toString(), o.value(u"direction"_s).toString(),
                            o.value(u"rows"_s).toInt()};
    }
    return phases;
}

QJsonArray failedRowsJson(const QList<FailedRow> &rows)
{
    QJsonArray array;
    for (const FailedRow &r : rows)
        array.append(QJsonObject{{u"kind"_s, r.kind}, {u"key"_s, r.key}, {u"message"_s, r.message}});
    return array;
}

// Read the same lenient way: missing fields give empty texts.
QList<FailedRow> failedRowsFromJson(const QJsonArray &array)
{
    QList<FailedRow> rows;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        rows << FailedRow{o.value(u"kind"_s).toString(), o.value(u"key"_s).toString(),
                          o.value(u"message"_s).toString()};
    }
    return rows;
}

} // namespace vitrana
