// RunLocks takes every server lock of a run, all or none, and gives them back together.
// Talks to the ERP server (con), and to any other link a lock is added for.
#include "sync/run/RunLocks.h"

#include "config/Settings.h"
#include "data/Cad.h"

#include <QScopeGuard>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

RunLocks::RunLocks(Cad &cad)
{
    // One line a lock, in the order they are taken.
    m_locks.push_back({RunLock{cad.con}, [](const Settings &s) { return RunLock::name(s.erp.database, s.empresa); }});
}

bool RunLocks::acquireAll(const Settings &settings)
{
    // A lock refused or a link failing gives back the ones already taken.
    auto giveBack = qScopeGuard([this] { releaseAll(); });
    for (Held &held : m_locks)
        if (!held.lock.acquire(held.name(settings)))
            return false;
    giveBack.dismiss();
    return true;
}

void RunLocks::releaseAll()
{
    for (Held &held : m_locks)
        held.lock.release();
}

bool RunLocks::lost() const
{
    return std::ranges::any_of(m_locks, [](const Held &held) { return held.lock.lost(); });
}

QString RunLocks::busyMessage()
{
    return u"sincronização já em andamento"_s;
}

} // namespace vitrana
