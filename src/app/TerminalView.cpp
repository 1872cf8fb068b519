#include "app/TerminalView.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace vitrana {

TerminalView::TerminalView(const std::atomic<bool> &stop)
    : m_stop{stop}
    , m_terminal{isatty(STDOUT_FILENO) == 1}
{
}

void TerminalView::clearProgress()
{
    if (m_progressShown) {
        std::fputs("\r\033[K", stdout);
        m_progressShown = false;
    }
}

void TerminalView::printLine(const QString &text)
{
    clearProgress();
    std::fprintf(stdout, "%s\n", qUtf8Printable(text));
    std::fflush(stdout);
}

void TerminalView::showStatus(const QString &message, const QString &label, bool /*showBalloon*/)
{
    m_label = label;
    printLine(message);
}

void TerminalView::setLabel(const QString &label)
{
    m_label = label;
}

void TerminalView::setProgress(int position, int maximum)
{
    // Piped output gets plain lines only.
    if (!m_terminal || maximum <= 0)
        return;
    std::fprintf(stdout, "\r\033[K%s %d/%d", qUtf8Printable(m_label), position, maximum);
    std::fflush(stdout);
    m_progressShown = true;
}

void TerminalView::processPendingEvents()
{
    QCoreApplication::processEvents();
    if (m_stop.load())
        throw StopRequested{};
}

} // namespace vitrana
