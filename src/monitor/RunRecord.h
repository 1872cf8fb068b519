#pragma once

#include "sync/run/RunSummary.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace vitrana {

/// Rows of one phase of a run, in one direction (to the shop or into the ERP).
struct PhaseRows
{
    QString phase;     ///< the kind's key (RowKindEntry::key)
    QString direction; ///< "sent" or "received" (RowKindEntry::direction)
    int rows{0};

    bool operator==(const PhaseRows &) const = default;
};

/// One run as the local history keeps it; consecutive idle runs share one record, and so do
/// consecutive skipped ones.
struct RunRecord
{
    /// How a run ended. A run that only had failed rows still ended Ok. Skipped: another run held
    /// a lock, so this one did nothing.
    enum class Outcome { Ok, Failed, Stopped, Skipped };

    qint64 id{0};           ///< the store's key; 0 before it is stored
    QDateTime started;      ///< UTC; the first run's start for merged idle runs
    QDateTime lastStarted;  ///< UTC; the last merged run's start (same as started for one run)
    qint64 milliseconds{0}; ///< the (last) run's duration
    int runs{1};            ///< how many idle (or skipped) runs the record stands for
    Outcome outcome{Outcome::Ok};
    QString stoppedAt;       ///< the step whose error ended the run early, when one did
    QString lastError;       ///< the last error the run reported
    QString message;         ///< the summary line; for a skipped run, the lock's holder
    QList<PhaseRows> phases; ///< rows per phase and direction, in run order
    int failedRowCount{0};
    QList<FailedRow> failedRows;

    /// Nothing sent, received or failed, and no error.
    bool idle() const;
    bool failed() const { return outcome == Outcome::Failed; }
    bool skipped() const { return outcome == Outcome::Skipped; }
    int rowsSent() const;
    int rowsReceived() const;

    /// How the run ended, as the operator reads it: "concluída", "com erros", "interrompida em
    /// grupos" (the step that ended it), "interrompida a pedido" or "não iniciada (sincronização
    /// já em andamento)".
    QString outcomeText() const;

    /// "ok", "failed", "stopped" or "skipped".
    static QString outcomeName(Outcome outcome);
    static Outcome outcomeFromName(const QString &name);

    /// The record of a run that ended now, from what its summary says. @p failedRows are the rows
    /// that failed, as the run lists them.
    static RunRecord fromSummary(const RunSummary &summary, const QList<FailedRow> &failedRows);
};

/// Rows per phase as the history keeps them and `--history` gives them: an array of objects with
/// phase, direction and rows.
QJsonArray phasesJson(const QList<PhaseRows> &phases);
/// The rows per phase of an array that phasesJson wrote.
QList<PhaseRows> phasesFromJson(const QJsonArray &array);
/// Failed rows as the history keeps them and `--status` and `--history` give them: an array of
/// objects with kind, key and message.
QJsonArray failedRowsJson(const QList<FailedRow> &rows);
/// The failed rows of an array that failedRowsJson wrote.
QList<FailedRow> failedRowsFromJson(const QJsonArray &array);

} // namespace vitrana
