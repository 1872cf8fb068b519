#pragma once

#include <QString>

#include <optional>

namespace vitrana {

class Connection;

/// The named server lock that lets one run at a time work on an ERP database and company, whether
/// the other run is in this process, another one or on another machine. It is held on the ERP
/// link for the whole run; that link stays open between runs, so the run releases it explicitly.
class RunLock
{
public:
    explicit RunLock(Connection &erp);

    /// The lock's name for the ERP database @p database and company @p empresa: both in clear
    /// while they fit the server's 64 characters, a digest of them otherwise.
    static QString name(const QString &database, int empresa);

    /// Takes the lock @p name on the ERP link without waiting. False when another session holds
    /// it. Throws DbError.
    bool acquire(const QString &name);
    /// Gives the lock back when it is still held on the link that took it. Never throws.
    void release();
    /// The lock was taken and the link that held it is gone since: closed, lost, or opened again,
    /// which a new session does without the lock.
    bool lost() const;

private:
    Connection &m_erp;
    QString m_name;
    /// The ERP link's connection count when the lock was taken; empty while none is held.
    std::optional<quint64> m_heldOnConnect;
};

} // namespace vitrana
