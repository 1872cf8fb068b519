/*
 * Logs each warning once per name: only when it differs from what the memory recalls, which then
 * keeps it. Without a memory, every nonempty warning is logged.
 */
#include "sync/run/RunMemory.h"

#include "sync/run/ActivityLog.h"

namespace vitrana {

void warnOnce(ActivityLog &log, RunMemory *memory, const QString &name, const QString &warning)
{
    if (!memory) {
        if (!warning.isEmpty())
            logLine(log, warning);
        return;
    }
    if (memory->recall(name) == warning)
        return;
    if (!warning.isEmpty())
        logLine(log, warning);
    memory->remember(name, warning);
}

} // namespace vitrana
