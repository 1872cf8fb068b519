#pragma once

#include <QDateTime>

namespace vitrana {

/// Where "now" comes from, so that tests can fix it.
class Clock
{
public:
    virtual ~Clock() = default;
    /// The workstation's wall-clock date and time, as a naive value: what the database columns
    /// take (they hold local dates and times without a zone).
    virtual QDateTime now() const;
    /// The true instant, in UTC: what the program's own records take (run history, metrics,
    /// alerts), so that they mean the same under any time zone.
    virtual QDateTime utcNow() const;
};

} // namespace vitrana
