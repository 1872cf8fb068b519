#pragma once

#include "monitor/RunRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace vitrana {

/// The local history: a SQLite file of the program's own (never a table of the ERP) holding one
/// record per run, the alert state, the alerts still to deliver and the totals behind the metrics.
/// One file per settings file, so two configurations never mix their histories.
class HistoryStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    /// Opens (ReadWrite: creates, with its folder) the store at @p path. Throws Error when a
    /// ReadWrite store cannot be opened or set up. A ReadOnly store whose file does not exist is
    /// empty: every read returns nothing and nothing is created.
    explicit HistoryStore(const QString &path, Access access = Access::ReadWrite);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    /// Where the store of the settings file @p configPath lives: in $STATE_DIRECTORY when the
    /// service manager gives one, else in /var/lib/vitrana when this user may write there (the
    /// service's own user), else in the user's application data folder. The file name comes from
    /// the settings file's full path.
    static QString pathFor(const QString &configPath);

    /// How long a write waits for another process that holds the store (milliseconds).
    static constexpr int busyTimeoutMs{5000};

    QString path() const { return m_path; }

    /// Stores one run and adds it to the totals. An idle run right after an idle record is merged
    /// into that record (its last start, duration and count), and so is a skipped run right after
    /// a skipped record (also its message). Returns the record as stored.
    /// Throws Error.
    RunRecord record(const RunRecord &run);
    /// Records whose last run started at or after @p since (all when invalid), the latest start first.
    QList<RunRecord> runs(const QDateTime &since = {}) const;
    /// The record stored last.
    std::optional<RunRecord> newest() const;
    /// Removes the records whose last run started before @p limit; returns how many.
    int removeBefore(const QDateTime &limit);

    /// A named value of the alert and retention state; empty when never set.
    QString state(const QString &name) const;
    void setState(const QString &name, const QString &value);

    /// Every total: "runs_ok", "runs_failed", "runs_stopped", "runs_skipped", "failed_rows" and
    /// "rows_<phase>_<direction>".
    QMap<QString, qint64> totals() const;

    /// An alert document waiting to be delivered.
    struct QueuedAlert
    {
        qint64 id{0};
        QByteArray body;
    };
    void queueAlert(const QByteArray &body);
    QList<QueuedAlert> queuedAlerts() const;
    void dropAlert(qint64 id);

    /// Follows the rows that keep failing: @p failing are the failed rows of a run; when the run
    /// went through every phase (@p complete), rows not among them are forgotten. Returns the rows
    /// that have failed since before @p stuckBefore and were not returned before (each is returned
    /// once).
    QList<FailedRow> stuckRows(const QList<FailedRow> &failing, bool complete, const QDateTime &now,
                               const QDateTime &stuckBefore);

private:
    void setUp();
    /// Rewrites the times of a store written before they were true UTC (once, on write access).
    void convertLocalTimes();
    /// The stored text of @p time, as this store keeps times.
    QString stampOf(const QDateTime &time) const;

    QString m_path;
    QString m_connection;
    bool m_open{false};
    /// Read-only on a store not converted yet: its times are wall-clock times marked UTC.
    bool m_localTimes{false};
};

} // namespace vitrana
