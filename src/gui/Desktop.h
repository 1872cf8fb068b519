#pragma once

namespace vitrana {

struct CommandLine;

/// The desktop program: makes the application object, the data modules and the main window, and
/// runs the event loop. Returns the process exit status.
int runDesktop(int &argc, char **argv, const CommandLine &line);

} // namespace vitrana
