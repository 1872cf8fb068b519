#pragma once

namespace vitrana {

class CadE;
class MainWindow;
struct CommandLine;

/// The desktop program: makes the application object, the data modules and the main window, and
/// runs the event loop. Returns the process exit status.
int runDesktop(int &argc, char **argv, const CommandLine &line);

/// Puts the REST module's grids on the window and binds "disparar" to the module.
void addRestGrids(MainWindow &window, CadE &cad_e);

} // namespace vitrana
