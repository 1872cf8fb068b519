// The run history report (--history) for people and for scripts, from the local history's records;
// it talks to no server.
#include "app/Reports.h"

#include "app/ReportText.h"
#include "monitor/RunRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Shows a time in local time, day first, for people reading the terminal; the JSON report uses UTC
// instead.
QString localText(const QDateTime &t)
{
    return t.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

} // namespace

// Builds one line per record, in the order the list holds them. An empty list gives a single line
// saying no run is recorded, never an empty list.
QStringList historyText(const QList<RunRecord> &runs)
{
    QStringList lines;
    if (runs.isEmpty()) {
        lines << u"Histórico: nenhuma sincronização registrada."_s;
        return lines;
    }
    for (const RunRecord &r : runs) {
        // A record with runs > 1 stands for several runs folded into one: it is shown as a span
        // from started to lastStarted with the count. For example, runs = 3 and not skipped gives
        // "… 10:00:00 a … 10:20:00 (3 sem alterações)". A skipped record says "não iniciadas"
        // instead.
        const QString when = r.runs > 1
                                 ? (r.skipped() ? u"%1 a %2 (%3 não iniciadas)"_s : u"%1 a %2 (%3 sem alterações)"_s)
                                       .arg(localText(r.started), localText(r.lastStarted))
                                       .arg(r.runs)
                                 : localText(r.started);
        // A skipped run names who held the lock.
        const QString note = r.skipped()                            ? u"  ("_s + r.message + u')'
                             : r.lastError.isEmpty() || !r.failed() ? QString{}
                                                                    : u"  ("_s + r.lastError + u')';
        // The duration is milliseconds divided by 1000 with one decimal, so 1234 ms shows as "1.2
        // s". The note comes last, carrying its own two leading spaces, or is empty. The lock
        // holder is shown for a skipped record; otherwise lastError is shown only on a failed
        // record that has one.
        lines << u"%1  %2  %3 s  enviados %4, recebidos %5, linhas com falha %6%7"_s.arg(when, r.outcomeText())
                     .arg(QString::number(static_cast<double>(r.milliseconds) / 1000.0, 'f', 1))
                     .arg(r.rowsSent())
                     .arg(r.rowsReceived())
                     .arg(r.failedRowCount)
                     .arg(note);
    }
    return lines;
}

// Gives every record as one JSON object, with no row cap, so an empty list yields "[]". Times are
// UTC ISO 8601, and an empty stopped_at or last_error becomes null rather than "".
QByteArray historyJson(const QList<RunRecord> &runs)
{
    QJsonArray array;
    for (const RunRecord &r : runs) {
        QJsonArray phases;
        // Each phase's row count is kept with its name and direction, so a script can split
        // rows_sent and rows_received by phase.
        for (const PhaseRows &p : r.phases)
            phases.append(QJsonObject{{u"phase"_s, p.phase}, {u"direction"_s, p.direction}, {u"rows"_s, p.rows}});
        array.append(QJsonObject{
            {u"started"_s, utcText(r.started)},
            {u"last_started"_s, utcText(r.lastStarted)},
            {u"runs"_s, r.runs},
            {u"duration_seconds"_s, static_cast<double>(r.milliseconds) / 1000.0},
            {u"outcome"_s, RunRecord::outcomeName(r.outcome)},
            {u"stopped_at"_s, r.stoppedAt.isEmpty() ? QJsonValue{} : QJsonValue{r.stoppedAt}},
            {u"last_error"_s, r.lastError.isEmpty() ? QJsonValue{} : QJsonValue{r.lastError}},
            {u"rows_sent"_s, r.rowsSent()},
            {u"rows_received"_s, r.rowsReceived()},
            {u"phases"_s, phases},
            {u"failed_row_count"_s, r.failedRowCount},
            {u"failed_rows"_s, failedRowsJson(r.failedRows)},
            {u"message"_s, r.message},
        });
    }
    return QJsonDocument{array}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
