#pragma once

#include <QString>

namespace vitrana {

struct OrderStartQuestion;
struct RunSummary;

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

    /// An error the operator must see (the phase error pattern): by default the message in the
    /// balloon, shown, with an empty label.
    virtual void showError(const QString &message);
    /// The summary that ends every run; by default not shown.
    virtual void showSummary(const RunSummary &summary);
    /// A line the activity log could not keep, with the reason: by default on standard error, so
    /// that it is not lost.
    virtual void showLogFailure(const QString &line);
    /// An alert about the runs themselves (failing for a while, back to normal): by default shown
    /// like an error.
    virtual void showAlert(const QString &message);
    /// A run starts (true) or has ended, however (false): a window disables what would close or
    /// reopen a link under the run. By default nothing.
    virtual void setRunActive(bool active);
    /// The run did not start, having written nothing: PEDIDOS_DESDE is empty on an installation
    /// that has imported nothing, and orders wait. Called while the run is still on the stack, so
    /// a window asks only after the run has returned. By default the refusal shown like an error.
    virtual void askOrderStart(const OrderStartQuestion &question);
};

/// Thrown from RunView::processPendingEvents() when the program is asked to stop: it ends a run
/// between rows and is never reported as a run error. Not a std::exception on purpose, so that
/// the phases' error handling lets it through.
struct StopRequested
{};

} // namespace vitrana
