#pragma once

#include "sync/servers/NamedLock.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vitrana {

class Cad;
class Connection;
struct Settings;

/// Every lock a run holds, so that one run at a time works on an ERP database and company, and one
/// at a time on a shop database: taken together before the run touches a row, given back together
/// after it. A repair that must not meet a run takes the same ones.
class RunLocks
{
public:
    /// The locks on the links of @p cad: the ERP lock, then the shop lock.
    explicit RunLocks(Cad &cad);

    /// Takes every lock, in order, each waiting at most 2 s for a session that is ending; @p prepare,
    /// when given, is called with each lock's link just before that lock is taken (to connect it). False, holding none, when
    /// another session holds one of them (see busyMessage). Throws DbError (or what @p prepare
    /// throws), holding none. A shop server that refuses named locks (a Galera cluster) leaves the
    /// run without the shop lock and a warning (refusal()).
    bool acquireAll(const Settings &settings, const std::function<void(Connection &)> &prepare = {});
    /// Gives back every lock still held on the link that took it. Never throws.
    void releaseAll();
    /// Asks each link that holds a lock whether it still does (NamedLock::confirm); a lock found with
    /// another session counts as lost. Throws DbError, the link lost when it broke.
    void confirmAll();
    /// Who held the lock that the last acquireAll() could not take; nothing when it took them all
    /// or the server could not say.
    std::optional<LockHolder> busyHolder() const { return m_busyHolder; }
    /// A lock was taken and the link that held it is gone since (NamedLock::lost()).
    bool lost() const;
    /// The link whose lock is lost; nullptr while none is.
    const Connection *lostLink() const;
    /// A lock is held on @p link: closing the link would give it up.
    bool heldOn(const Connection &link) const;
    /// What the last acquireAll() found of the shop server's named locks: nothing when it did not
    /// get as far; an empty text when the server took the lock or found it busy; otherwise the
    /// warning that it refuses them, for the caller to say.
    std::optional<QString> refusal() const { return m_refusal; }

    /// What the operator is told when another run holds a lock.
    static QString busyMessage();

private:
    struct Held
    {
        NamedLock lock;
        /// The lock's name, for a server that tells database names apart by case or not.
        QString (*name)(const Settings &, bool distinctCase);
        /// A server that refuses named locks altogether is run without this one.
        bool mayBeRefused;
    };
    /// The name of @p held's lock on its server; asks the server only for a name that depends on it.
    static QString nameOn(const Held &held, const Settings &settings);

    std::vector<Held> m_locks;
    std::optional<QString> m_refusal;
    std::optional<LockHolder> m_busyHolder;
};

} // namespace vitrana
