#pragma once

#include <QDateTime>

namespace vitrana {

/// Where "now" comes from, so that tests can fix it.
class Clock
{
public:
    virtual ~Clock() = default;
    /// The workstation's wall-clock date and time, as a naive value.
    virtual QDateTime now() const;
};

} // namespace vitrana
