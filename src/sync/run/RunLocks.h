#pragma once

#include "sync/run/RunLock.h"

#include <QString>

#include <vector>

namespace vitrana {

class Cad;
struct Settings;

/// Every lock a run holds, so that one run at a time works on an ERP database and company: taken
/// together before the run touches a row, given back together after it. A repair that must not
/// meet a run takes the same ones.
class RunLocks
{
public:
    /// The locks on the links of @p cad; each is taken on its link as that link is at the time.
    explicit RunLocks(Cad &cad);

    /// Takes every lock, in order, without waiting. False, holding none, when another session
    /// holds one of them (see busyMessage). Throws DbError, holding none.
    bool acquireAll(const Settings &settings);
    /// Gives back every lock still held on the link that took it. Never throws.
    void releaseAll();
    /// A lock was taken and the link that held it is gone since (RunLock::lost()).
    bool lost() const;

    /// What the operator is told when another run holds a lock.
    static QString busyMessage();

private:
    struct Held
    {
        RunLock lock;
        QString (*name)(const Settings &);
    };
    std::vector<Held> m_locks;
};

} // namespace vitrana
