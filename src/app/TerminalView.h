#pragma once

#include "sync/run/RunView.h"

#include <atomic>
#include <functional>

namespace vitrana {

/// @p text with every control character made visible, so that shop and server text cannot move
/// the cursor, clear the screen or forge a line: newline, carriage return and tab as "\n",
/// "\r", "\t", the other C0 controls and DEL as "\x1b" and the like, C1 controls as "\u009b".
/// Everything else is kept.
QString terminalText(const QString &text);

/// The headless command's view: each status message is one line on standard output; on a
/// terminal, long phases also show a live progress line (label, rows done of total). For a
/// service, lines go to standard error with a syslog priority prefix instead ("<3>" for errors,
/// "<6>" for the rest), so that the journal keeps their levels.
class TerminalView : public RunView
{
public:
    /// @param stop set from a signal handler; the next yield then ends the run between rows.
    explicit TerminalView(const std::atomic<bool> &stop);

    /// Every line to standard error with its priority prefix, from now on.
    void useSyslogPrefixes() { m_syslog = true; }
    /// Called at each yield of a run, before the stop check (the service's watchdog ping).
    void setYieldHook(std::function<void()> hook) { m_yieldHook = std::move(hook); }

    void showStatus(const QString &message, const QString &label, bool showBalloon) override;
    void setLabel(const QString &label) override;
    void setProgress(int position, int maximum) override;
    void processPendingEvents() override;
    void showError(const QString &message) override;
    void showSummary(const RunSummary &summary) override;
    void showLogFailure(const QString &line) override;

    /// Prints a line of our own (not a status message), clearing the progress line first.
    void printLine(const QString &text);
    /// Prints an error line of our own: on standard error, or as an error line for the journal.
    void printError(const QString &text);

private:
    void clearProgress();
    /// @p text, controls made visible, as one line on standard error behind @p priority.
    void printPrefixed(const char *priority, const QString &text);

    const std::atomic<bool> &m_stop;
    const bool m_terminal;
    bool m_syslog{false};
    bool m_progressShown{false};
    QString m_label;
    std::function<void()> m_yieldHook;
};

} // namespace vitrana
