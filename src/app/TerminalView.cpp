// The headless command's view: status lines, a live progress line on a terminal, priorities for the journal.
// Talks to no server: the terminal only.
#include "app/TerminalView.h"

#include "sync/run/RunSummary.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// Syslog priorities as sd-daemon(3) reads them at the start of a line.
const char errorPriority[] = "<3>";
const char infoPriority[] = "<6>";

} // namespace

QString terminalText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f)) {
            shown += c;
            continue;
        }
        switch (u) {
        case u'\n':
            shown += u"\\n"_s;
            break;
        case u'\r':
            shown += u"\\r"_s;
            break;
        case u'\t':
            shown += u"\\t"_s;
            break;
        default:
            shown += u < 0x80 ? u"\\x%1"_s.arg(static_cast<int>(u), 2, 16, QLatin1Char{'0'})
                              : u"\\u%1"_s.arg(static_cast<int>(u), 4, 16, QLatin1Char{'0'});
        }
    }
    return shown;
}

TerminalView::TerminalView(const std::atomic<bool> &stop)
    : m_stop{stop}
    , m_terminal{isatty(STDOUT_FILENO) == 1}
{}

void TerminalView::clearProgress()
{
    if (m_progressShown) {
        std::fputs("\r\033[K", stdout);
        m_progressShown = false;
    }
}

void TerminalView::printPrefixed(const char *priority, const QString &text)
{
    // The journal reads a priority per line: a newline in a message is shown, never written.
    std::fprintf(stderr, "%s%s\n", priority, qUtf8Printable(terminalText(text)));
    std::fflush(stderr);
}

void TerminalView::printLine(const QString &text)
{
    clearProgress();
    if (m_syslog)
        return printPrefixed(infoPriority, text);
    std::fprintf(stdout, "%s\n", qUtf8Printable(terminalText(text)));
    std::fflush(stdout);
}

void TerminalView::printError(const QString &text)
{
    clearProgress();
    if (m_syslog)
        return printPrefixed(errorPriority, text);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", qUtf8Printable(terminalText(text)));
}

void TerminalView::showStatus(const QString &message, const QString &label, bool /*showBalloon*/)
{
    m_label = label;
    printLine(message);
}

void TerminalView::showError(const QString &message)
{
    m_label.clear();
    if (m_syslog)
        return printPrefixed(errorPriority, message);
    // Run errors stay in the run's own output, in order with its other messages.
    printLine(message);
}

void TerminalView::showSummary(const RunSummary &summary)
{
    for (const FailedRow &row : summary.failures)
        printLine(u"Linha com falha: "_s + row.text());
    printLine(summary.text());
}

void TerminalView::showLogFailure(const QString &line)
{
    printError(u"vitrana: "_s + line);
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
    if (m_yieldHook)
        m_yieldHook();
    if (m_stop.load())
        throw StopRequested{};
}

} // namespace vitrana
