#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace vitrana {

struct RunSummary;

/// What the window shows of the runs: the progress bar, the last run's summary, the message line
/// (what the settings file lacked, or why the last run failed or started nothing) and the timer
/// line (when the next timed run comes). The summary and the message line are this widget; the
/// progress bar and the timer line are made here and placed by the window (at the top and in the
/// status bar).
class RunStatusStrip : public QWidget
{
    Q_OBJECT

public:
    /// @p syncTimer is the timer the timer line tells of; it must outlive the strip.
    explicit RunStatusStrip(const QTimer &syncTimer, QWidget *parent = nullptr);

    /// `ProgressBar1`, for the window to place.
    QProgressBar *progressBar() const { return m_progress; }
    /// The timer line, for the window to place.
    QLabel *timerLine() const { return m_timerState; }

    /// The progress bar at @p position of @p maximum; a maximum of 0 or less shows a phase done.
    void setProgress(int position, int maximum);
    /// The summary of the run that just ended, with its failed rows in the summary's hint.
    void showSummary(const RunSummary &summary);
    /// The message line says @p text until it is replaced; hidden when empty.
    void showMessage(const QString &text);
    /// The message line says @p text until the next run starts (a run's error, or why a request
    /// started nothing).
    void showRunMessage(const QString &text);
    /// A run started: the previous run's message goes.
    void runStarted();
    /// The timer line: when the next timed run comes, or that the timer stands.
    void showTimer();

private:
    const QTimer &m_syncTimer;
    QProgressBar *m_progress{nullptr};
    QLabel *m_summary{nullptr};
    QLabel *m_message{nullptr};
    QLabel *m_timerState{nullptr};
    bool m_showsRunMessage{false}; ///< the message line holds what the next run clears
};

} // namespace vitrana
