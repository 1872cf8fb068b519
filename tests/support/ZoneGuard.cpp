/*
 * Sets TZ and calls tzset so the C time functions see the zone at once; the destructor restores
 * the old value, or unsets TZ if it had none.
 */
#include "ZoneGuard.h"

#include <QtGlobal>

#include <ctime>

namespace vitrana::test {

ZoneGuard::ZoneGuard(const char *zone)
    : m_had{qEnvironmentVariableIsSet("TZ")}
    , m_old{qgetenv("TZ")}
{
    qputenv("TZ", zone);
    tzset();
}

ZoneGuard::~ZoneGuard()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace vitrana::test
