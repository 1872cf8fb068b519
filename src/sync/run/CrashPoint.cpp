// Crash points: named instants of the run where the crash tests end the process, as kill -9 would.
// Talks to no server.
#include "sync/run/CrashPoint.h"

#ifdef VITRANA_CRASH_POINTS
#include <QByteArray>
#include <QHash>

#include <csignal>
#include <unistd.h>
#endif

namespace vitrana {

#ifdef VITRANA_CRASH_POINTS

namespace {

/// The point and the passage the environment names; no point when it names none.
struct Target
{
    QByteArray name;
    int passage{1};
};

Target target()
{
    const QByteArray named = qgetenv("VITRANA_CRASH_AT");
    const qsizetype at = named.indexOf('@');
    if (at < 0)
        return {named, 1};
    bool ok = false;
    const int passage = named.mid(at + 1).toInt(&ok);
    return {named.left(at), ok && passage > 0 ? passage : 1};
}

} // namespace

void crashPoint(const char *name)
{
    static const Target wanted = target();
    if (wanted.name.isEmpty() || wanted.name != name)
        return;
    static int passed = 0;
    if (++passed < wanted.passage)
        return;
    // No buffers flushed, no destructors, no goodbye to either server: as kill -9 leaves things.
    ::raise(SIGKILL);
    ::_exit(137);
}

#else

void crashPoint(const char *)
{}

#endif

} // namespace vitrana
