#pragma once

#include <QString>

namespace vitrana {

/// What runs remember across processes for one settings file, kept in the local store (which lies
/// above this library): the topics SaidOnce says once per settings file rather than on every run.
class RunMemory
{
public:
    virtual ~RunMemory() = default;
    /// The text last remembered under @p name; empty when none, or when nothing is kept.
    virtual QString recall(const QString &name) = 0;
    /// Remembers @p text under @p name. Never throws.
    virtual void remember(const QString &name, const QString &text) = 0;
};

} // namespace vitrana
