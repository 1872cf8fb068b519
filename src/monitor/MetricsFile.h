#pragma once

#include "monitor/AlertPolicy.h"
#include "monitor/RunRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace vitrana {

/// What the metrics file tells after a run.
struct Metrics
{
    /// The settings file's name ("loja2" for loja2.INI): every series carries it as config="loja2",
    /// so that the files of several instances on one machine never hold the same series.
    QString instance;
    RunRecord run;                ///< the run that just ended
    AlertState alert;             ///< after that run
    QMap<QString, qint64> totals; ///< the local history's totals (HistoryStore::totals())
    /// What waits, per kind ("products", "orders"); a kind not counted is left out.
    QList<QPair<QString, int>> pending;
    /// Whether each link ("erp", "shop") is encrypted; a link not known is left out.
    QList<QPair<QString, bool>> encrypted;
};

/// The Prometheus text format of node_exporter's textfile collector: names with the vitrana_
/// prefix and their unit, per-run values as gauges, counters from the totals, numbers in the C
/// locale.
QByteArray metricsText(const Metrics &metrics);

/// Where METRICAS_ARQUIVO @p setting puts the metrics of the settings file named @p instance:
/// the file it names, or in a folder it names (an existing one, or a path ending in "/")
/// vitrana-<instance>.prom, one file per instance.
QString metricsFilePath(const QString &setting, const QString &instance);

/// Writes @p text to @p path as a whole: a reader sees the old file or the new one, never a part.
/// Throws Error.
void writeMetricsFile(const QString &path, const QByteArray &text);

} // namespace vitrana
