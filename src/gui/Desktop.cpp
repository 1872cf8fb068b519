#include "gui/Desktop.h"

#include <cstdio>

namespace vitrana {

int runDesktop(int &, char **, const CommandLine &)
{
    std::fputs("vitrana: the desktop window is not built yet; see --help for the headless commands\n", stderr);
    return 2;
}

} // namespace vitrana
