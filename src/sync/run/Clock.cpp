// The clock: where "now" comes from, so that tests can fix it.
// Talks to no server: the workstation's wall clock.
#include "sync/run/Clock.h"

#include "data/Value.h"

#include <QElapsedTimer>

#include <ctime>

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

qint64 Clock::sinceBoot() const
{
#ifdef CLOCK_BOOTTIME
    timespec t{};
    if (clock_gettime(CLOCK_BOOTTIME, &t) == 0)
        return qint64{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
#endif
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

} // namespace vitrana
