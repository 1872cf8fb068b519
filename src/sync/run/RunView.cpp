// The run view: the small interface through which the core reaches whoever shows its work.
// Talks to no server.
#include "sync/run/RunView.h"

#include "sync/run/OrderStartQuestion.h"

#include <cstdio>

namespace vitrana {

void RunView::showError(const QString &message)
{
    showStatus(message, QString{}, true);
}

void RunView::showSummary(const RunSummary & /*summary*/)
{}

void RunView::showLogFailure(const QString &line)
{
    std::fprintf(stderr, "vitrana: %s\n", qUtf8Printable(line));
}

void RunView::showAlert(const QString &message)
{
    showError(message);
}

void RunView::setRunActive(bool /*active*/)
{}

void RunView::askOrderStart(const OrderStartQuestion &question)
{
    showError(question.refusal());
}

} // namespace vitrana
