// The desktop application object: an exception escaping an event handler ends that event, not the program.
// Talks to no server: the window only.
#include "gui/Application.h"

#include "text/Error.h"

#include <cstdio>
#include <exception>

namespace vitrana {

using namespace Qt::StringLiterals;

Application::Application(int &argc, char **argv)
    : QApplication{argc, argv}
{}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(errorText(e));
    } catch (...) {
        report(u"erro desconhecido"_s);
    }
    return false;
}

void Application::report(const QString &text)
{
    std::fprintf(stderr, "vitrana: erro num tratador de eventos: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
    Q_EMIT unexpectedError(text);
}

} // namespace vitrana
