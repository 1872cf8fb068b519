#pragma once

namespace vitrana::bench {

/// The idle case of sync_bench: whole runs with nothing to do over a big store in step, with and
/// without the indexes the program expects. Prints the statements per side, the rows both
/// databases read (the server's Handler_read counters) and the time of each run; @p products
/// products and shop orders, half as many shop customers. Returns the process's exit status.
int runIdleBench(int products);

} // namespace vitrana::bench
