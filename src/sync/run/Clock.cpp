// The clock: where "now" comes from, so that tests can fix it.
// Talks to no server: the workstation's wall clock.
#include "sync/run/Clock.h"

#include "data/Value.h"

namespace vitrana {

QDateTime Clock::now() const
{
    const QDateTime local = QDateTime::currentDateTime();
    return naiveDateTime(local.date(), local.time());
}

QDateTime Clock::utcNow() const
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace vitrana
