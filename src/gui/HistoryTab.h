#pragma once

#include "monitor/RunRecord.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QChart;
class QComboBox;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;

namespace vitrana {

class RunMonitor;

/// Runs grouped into equal intervals of a chart's time span, so that a month stays a few hundred
/// points.
struct RunInterval
{
    QDateTime start;          ///< UTC
    double longestSeconds{0}; ///< the longest run of the interval
    int rowsSent{0};
    int rowsReceived{0};
    int runs{0};
    int failedRuns{0};
};

/// Groups @p runs (any order) into @p count intervals of equal length ending at @p end (UTC),
/// oldest first; records outside the span are left out.
QList<RunInterval> groupRuns(const QList<RunRecord> &runs, const QDateTime &end, qint64 spanSeconds, int count);

/// The "Histórico" tab: a chart of the runs over the last 24 hours, 7 days or 30 days (the longest
/// run and the rows sent and received per interval, intervals with a failed run marked in red),
/// and under it the table of runs; choosing a run shows its summary and failed rows.
class HistoryTab : public QWidget
{
    Q_OBJECT

public:
    /// @param monitor must outlive the tab; its store is read at each reload.
    explicit HistoryTab(RunMonitor &monitor, QWidget *parent = nullptr);

    /// Reads the records again (after a run, or when the span changes).
    void reload();
    /// The end of the chart's span; the current time unless set (tests).
    void setNow(const QDateTime &now) { m_now = now; }

    QChart *chart() const { return m_chart; }
    QTableView *table() const { return m_table; }
    QPlainTextEdit *details() const { return m_details; }
    QComboBox *span() const { return m_span; }

private:
    void fillChart(const QList<RunRecord> &runs, const QDateTime &end, qint64 spanSeconds);
    void fillTable(const QList<RunRecord> &runs);
    void showRun(int row);

    RunMonitor &m_monitor;
    QDateTime m_now;
    QList<RunRecord> m_runs;
    QComboBox *m_span{nullptr};
    QChart *m_chart{nullptr};
    QTableView *m_table{nullptr};
    QStandardItemModel *m_model{nullptr};
    QPlainTextEdit *m_details{nullptr};
};

} // namespace vitrana
