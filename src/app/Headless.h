#pragma once

namespace vitrana {

struct CommandLine;

/// The headless command (--sync, --watch, --dry-run, --status, --disparar) with an application
/// object already made.
/// Returns the process exit status.
int runHeadless(const CommandLine &line);

} // namespace vitrana
