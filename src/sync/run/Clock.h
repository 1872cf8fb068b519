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
    /// Milliseconds since the machine started, counting the time it was suspended (Linux's
    /// CLOCK_BOOTTIME; a monotonic clock elsewhere): how long a run really stood still.
    virtual qint64 sinceBoot() const;
};

} // namespace vitrana
