#pragma once

#include <QByteArray>

namespace vitrana::test {

/// Runs the rest of a scope under the time zone @p zone (a TZ value) and puts the old one back.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char *zone);
    ~ZoneGuard();
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace vitrana::test
