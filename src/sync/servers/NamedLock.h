#pragma once

#include <QString>

#include <optional>

namespace vitrana {

class Connection;

/// The session that holds a lock we could not take.
struct LockHolder
{
    qint64 connectionId{0}; ///< its connection id on the lock's server
    QString host;           ///< its client host and port; empty where the login may not read the process list

    /// "conexão 1234 em 10.0.0.5:51234", or "conexão 1234" without a host.
    QString text() const;
};

/// One named server lock on one link, which lets one run at a time work on what it names, whether
/// the other run is in this process, another one or on another machine. Held for the whole run: the
/// ERP link, which stays open between runs, so the run releases it explicitly; or the shop link,
/// whose closing at the run's end releases it with the session.
class NamedLock
{
public:
    explicit NamedLock(Connection &link);

    /// The ERP lock's name for the ERP database @p database and company @p empresa: both in clear
    /// while they fit the server's 64 characters, a digest of them otherwise. For a server that
    /// folds database names the name is folded too; with @p distinctCase, for a server that tells
    /// `Loja` from `loja` as two databases, a name with an upper-case letter is digested (some
    /// servers compare lock names without case), so that the two never share a lock. A name
    /// without one is the same either way.
    static QString erpName(const QString &database, int empresa, bool distinctCase = false);
    /// The shop lock's name for the shop database @p database, in clear or digested as erpName().
    /// Settings files that share a shop but not an ERP meet on it.
    static QString shopName(const QString &database, bool distinctCase = false);
    /// Whether the link's server tells database names apart by case (`lower_case_table_names` 0),
    /// opening the link when closed. Throws DbError.
    bool distinguishesCase() const;

    /// The link the lock is taken on.
    Connection &link() const { return m_link; }
    /// Taken, and its link not lost since.
    bool held() const;

    /// Takes the lock @p name on its link, waiting at most 2 s and always less than the link's read
    /// timeout (opening the link when closed). False when another session holds it. Throws DbError.
    bool acquire(const QString &name);
    /// Gives the lock back when it is still held on the link that took it. Never throws.
    void release();
    /// The lock was taken and the link that held it is gone since: closed, lost, or opened again,
    /// which a new session does without the lock; or confirm() found it with another session.
    bool lost() const;
    /// Asks the server whether the lock, while held(), is still this session's. Throws DbError
    /// (the link lost, when it broke).
    void confirm();
    /// Who holds the lock @p name now: nothing when no one does or the server cannot say. Throws
    /// nothing.
    std::optional<LockHolder> holder(const QString &name) const;

private:
    Connection &m_link;
    QString m_name;
    /// The link's connection count when the lock was taken; empty while none is held.
    std::optional<quint64> m_heldOnConnect;
    /// confirm() found the lock with another session.
    bool m_takenAway{false};
};

} // namespace vitrana
