#pragma once

#include <QString>

namespace vitrana {

class ActivityLog;

/// What runs remember across processes for one settings file, kept in the local store (which lies
/// above this library): warnings given once rather than on every run.
class RunMemory
{
public:
    virtual ~RunMemory() = default;
    /// The text last remembered under @p name; empty when none, or when nothing is kept.
    virtual QString recall(const QString &name) = 0;
    /// Remembers @p text under @p name. Never throws.
    virtual void remember(const QString &name, const QString &text) = 0;
};

/// Logs @p warning once per settings file, across processes: when it is not the text remembered
/// under @p name. An empty @p warning is remembered, so that the warning is given again should it
/// come back. Without @p memory it is logged every time. Never throws.
void warnOnce(ActivityLog &log, RunMemory *memory, const QString &name, const QString &warning);

} // namespace vitrana
