#include "sync/CrashPoint.h"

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
    const QByteArray spec = qgetenv("VITRANA_CRASH_AT");
    const qsizetype at = spec.indexOf('@');
    if (at < 0)
        return {spec, 1};
    bool ok = false;
    const int passage = spec.mid(at + 1).toInt(&ok);
    return {spec.left(at), ok && passage > 0 ? passage : 1};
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
{
}

#endif

} // namespace vitrana
