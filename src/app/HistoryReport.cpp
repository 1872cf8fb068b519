// The run history report (--history) for people and for scripts, from the local history's records;
// it talks to no server.
#include "app/Reports.h"

#include "app/ReportText.h"
#include "monitor/RunRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrana {

namespace {

QString localText(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

QStringList historyText(const QList<RunRecord> &runs)
{
    QStringList lines;
    if (runs.isEmpty()) {
        lines << QStringLiteral("Histórico: nenhuma sincronização registrada.");
        return lines;
    }
    for (const RunRecord &r : runs) {
        const QString when = r.runs > 1 ? (r.skipped() ? QStringLiteral("%1 a %2 (%3 não iniciadas)")
                                                       : QStringLiteral("%1 a %2 (%3 sem alterações)"))
                                              .arg(localText(r.started), localText(r.lastStarted))
                                              .arg(r.runs)
                                        : localText(r.started);
        // A skipped run names who held the lock.
        const QString note = r.skipped() ? QStringLiteral("  (") + r.message + u')'
                             : r.lastError.isEmpty() || !r.failed() ? QString{}
                                                                    : QStringLiteral("  (") + r.lastError + u')';
        lines << QStringLiteral("%1  %2  %3 s  enviados %4, recebidos %5, linhas com falha %6%7")
                     .arg(when, r.outcomeText())
                     .arg(QString::number(static_cast<double>(r.milliseconds) / 1000.0, 'f', 1))
                     .arg(r.rowsSent())
                     .arg(r.rowsReceived())
                     .arg(r.failedRowCount)
                     .arg(note);
    }
    return lines;
}

QByteArray historyJson(const QList<RunRecord> &runs)
{
    QJsonArray array;
    for (const RunRecord &r : runs) {
        QJsonArray phases;
        for (const PhaseRows &p : r.phases)
            phases.append(QJsonObject{{QStringLiteral("phase"), p.phase},
                                      {QStringLiteral("direction"), p.direction},
                                      {QStringLiteral("rows"), p.rows}});
        array.append(QJsonObject{
            {QStringLiteral("started"), utcText(r.started)},
            {QStringLiteral("last_started"), utcText(r.lastStarted)},
            {QStringLiteral("runs"), r.runs},
            {QStringLiteral("duration_seconds"), static_cast<double>(r.milliseconds) / 1000.0},
            {QStringLiteral("outcome"), RunRecord::outcomeName(r.outcome)},
            {QStringLiteral("stopped_at"), r.stoppedAt.isEmpty() ? QJsonValue{} : QJsonValue{r.stoppedAt}},
            {QStringLiteral("last_error"), r.lastError.isEmpty() ? QJsonValue{} : QJsonValue{r.lastError}},
            {QStringLiteral("rows_sent"), r.rowsSent()},
            {QStringLiteral("rows_received"), r.rowsReceived()},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("failed_row_count"), r.failedRowCount},
            {QStringLiteral("failed_rows"), failedRowsJson(r.failedRows)},
            {QStringLiteral("message"), r.message},
        });
    }
    return QJsonDocument{array}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
