#pragma once

#include "sync/RunView.h"

#include <atomic>

namespace vitrana {

/// The headless command's view: each status message is one line on standard output; on a
/// terminal, long phases also show a live progress line (label, rows done of total).
class TerminalView : public RunView
{
public:
    /// @param stop set from a signal handler; the next yield then ends the run between rows.
    explicit TerminalView(const std::atomic<bool> &stop);

    void showStatus(const QString &message, const QString &label, bool showBalloon) override;
    void setLabel(const QString &label) override;
    void setProgress(int position, int maximum) override;
    void processPendingEvents() override;

    /// Prints a line of our own (not a status message), clearing the progress line first.
    void printLine(const QString &text);

private:
    void clearProgress();

    const std::atomic<bool> &m_stop;
    const bool m_terminal;
    bool m_progressShown{false};
    QString m_label;
};

} // namespace vitrana
