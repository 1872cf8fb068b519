#pragma once

#include <QString>

namespace vitrana {

/// The small interface through which the core reaches whoever shows its work: the main window,
/// the terminal of the headless command, or a test. Nothing in the core needs a display.
class RunView
{
public:
    virtual ~RunView() = default;

    /// Status label text, balloon text, and whether the balloon pops up now. A balloon not shown
    /// keeps its text for a later showing.
    virtual void showStatus(const QString &message, const QString &label, bool showBalloon) = 0;
    /// Sets the status label alone, leaving the balloon text as it is.
    virtual void setLabel(const QString &label) = 0;
    /// Run progress: @p position rows of @p maximum.
    virtual void setProgress(int position, int maximum) = 0;
    /// Lets pending window events run (repaint, clicks, timer ticks) and returns.
    virtual void processPendingEvents() = 0;
    /// A run starts (true) or has ended, however (false): a window disables what would close or
    /// reopen a link under the run.
    virtual void setRunActive(bool /*active*/) {}
};

/// Thrown from RunView::processPendingEvents() when the program is asked to stop: it ends a run
/// between rows and is never reported as a run error. Not a std::exception on purpose, so that
/// the phases' error handling lets it through.
struct StopRequested
{
};

} // namespace vitrana
