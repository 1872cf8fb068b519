// The program's entry: reads the command line and hands over to the window, the headless command or the help.
// Talks to no server itself.
#include "app/CommandLine.h"
#include "app/Headless.h"
#include "gui/Desktop.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const vitrana::CommandLine line = vitrana::CommandLine::parse(arguments);

    switch (line.action) {
    case vitrana::CommandLine::Action::Help:
        std::fputs(qUtf8Printable(vitrana::CommandLine::usage()), stdout);
        return 0;
    case vitrana::CommandLine::Action::Error:
        std::fprintf(stderr, "vitrana: %s\nVeja 'vitrana --help'.\n", qUtf8Printable(line.error));
        return 2;
    case vitrana::CommandLine::Action::Window:
        return vitrana::runDesktop(argc, argv, line);
    default: {
        QCoreApplication app{argc, argv};
        QCoreApplication::setApplicationName(u"vitrana"_s);
        return vitrana::runHeadless(line);
    }
    }
}
