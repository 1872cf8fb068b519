// The run lock: the named server lock that lets one run at a time work on an ERP database and company.
// Talks to the ERP server (con), holding the lock on its link for the whole run.
#include "sync/run/RunLock.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// Waits a little: a run that ended a moment ago gave its shop lock back by closing its link, and the
// server ends that session (and frees the lock) a moment after the client has gone.
const QString takeLock = u"select get_lock(:nome, 2) as obtido"_s;
const QString giveLock = u"select release_lock(:nome) as liberado"_s;
// The server refuses longer lock names.
constexpr qsizetype maxNameLength = 64;

/// @p plain itself while the server takes it, otherwise @p prefix and a digest of it.
QString fitted(const QString &prefix, const QString &plain)
{
    if (plain.toUtf8().size() <= maxNameLength)
        return plain;
    const QByteArray digest = QCryptographicHash::hash(plain.toUtf8(), QCryptographicHash::Sha1).toHex();
    return prefix + QString::fromLatin1(digest);
}

} // namespace

RunLock::RunLock(Connection &link)
    : m_link{link}
{
}

QString RunLock::name(const QString &database, int empresa)
{
    return fitted(u"vitrana:"_s, u"vitrana:%1:%2"_s.arg(database).arg(empresa));
}

QString RunLock::shopName(const QString &database)
{
    // Its own prefix, so that it never meets an ERP lock on a server that holds both databases.
    return fitted(u"vitrana-loja:"_s, u"vitrana-loja:"_s + database);
}

bool RunLock::held() const
{
    return m_heldOnConnect && !lost();
}

bool RunLock::acquire(const QString &name)
{
    m_heldOnConnect.reset();
    Query q{m_link, u"qtrava"_s, takeLock};
    q.setParamText(u"nome"_s, name);
    q.open();
    if (q.asInteger(u"obtido"_s) != 1)
        return false;
    m_name = name;
    m_heldOnConnect = m_link.connectCount();
    return true;
}

void RunLock::release()
{
    if (!m_heldOnConnect)
        return;
    const bool sameLink = !lost();
    m_heldOnConnect.reset();
    // A lock held by a session that ended went with it.
    if (!sameLink)
        return;
    try {
        Query q{m_link, u"qtrava"_s, giveLock};
        q.setParamText(u"nome"_s, m_name);
        q.open();
    } catch (const std::exception &) {
        // The link broke: the server released the lock with the session.
    }
}

bool RunLock::lost() const
{
    // A closed link ended its session, and the lock with it.
    return m_heldOnConnect && (!m_link.isOpen() || m_link.isLost() || m_link.connectCount() != *m_heldOnConnect);
}

} // namespace vitrana
