// One named lock on one link: its name, taken, confirmed after a pause, given back, and who holds it when busy.
// Talks to the server of its link, the ERP's (con) or the shop's (con_externo); writes no row and logs nothing.
#include "sync/servers/NamedLock.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// Waits a little: a run that ended a moment ago gave its shop lock back by closing its link, and the
// server ends that session (and frees the lock) a moment after the client has gone.
const QString takeLock = u"select get_lock(:nome, :espera) as obtido"_s;
const QString giveLock = u"select release_lock(:nome) as liberado"_s;
// After a pause: the session may have been ended by its server, and the lock taken by another.
const QString confirmLock = u"select is_used_lock(:nome) = connection_id() as nossa"_s;
const QString lockHolder = u"select is_used_lock(:nome) as dono"_s;
// Without the PROCESS privilege a login sees only its own sessions: no row, and no host.
const QString holderHost = u"select host from information_schema.processlist where id = :id"_s;
// The server refuses longer lock names.
constexpr qsizetype maxNameLength = 64;
// How long acquire() waits for a session that is ending, at most.
constexpr unsigned lockWait = 2;

// Whether the server tells database names apart by case; it compares lock names without case either way.
const QString namesCase = u"select @@lower_case_table_names = 0 as distintos"_s;

/// @p plain while the server takes it, otherwise @p prefix and a digest of it. Some servers compare
/// lock names without case, others as they are: where the server folds database names
/// (@p distinctCase false) the name is folded too, so that `Loja` and `loja`, one database there,
/// meet on either; where it does not, a name with an upper-case letter is digested, as hex digits
/// no folding changes, so that the two never meet. A name without one is kept either way.
QString fitted(const QString &prefix, const QString &plain, bool distinctCase)
{
    const bool cased = plain != plain.toLower();
    const QString name = distinctCase ? plain : plain.toLower();
    if (name.toUtf8().size() <= maxNameLength && !(distinctCase && cased))
        return name;
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    return prefix + QString::fromLatin1(digest);
}

} // namespace

NamedLock::NamedLock(Connection &link)
    : m_link{link}
{}

QString NamedLock::erpName(const QString &database, int empresa, bool distinctCase)
{
    return fitted(u"vitrana:"_s, u"vitrana:%1:%2"_s.arg(database).arg(empresa), distinctCase);
}

QString NamedLock::shopName(const QString &database, bool distinctCase)
{
    // Its own prefix, so that it never meets an ERP lock on a server that holds both databases.
    return fitted(u"vitrana-loja:"_s, u"vitrana-loja:"_s + database, distinctCase);
}

bool NamedLock::distinguishesCase() const
{
    Query q{m_link, u"qtrava"_s, namesCase};
    q.open();
    return q.asInteger(u"distintos"_s) == 1;
}

QString LockHolder::text() const
{
    const QString id = u"conexão %1"_s.arg(connectionId);
    return host.isEmpty() ? id : u"%1 em %2"_s.arg(id, host);
}

bool NamedLock::held() const
{
    return m_heldOnConnect && !lost();
}

bool NamedLock::acquire(const QString &name)
{
    m_heldOnConnect.reset();
    m_takenAway = false;
    Query q{m_link, u"qtrava"_s, takeLock};
    q.setParamText(u"nome"_s, name);
    // A wait as long as the read timeout would end as a lost link rather than a busy lock. Whole
    // seconds: some servers round a fraction. A read timeout of 0 is none.
    const unsigned read = m_link.timeouts().read;
    q.setParamInt(u"espera"_s, read == 0 || read > lockWait ? lockWait : read - 1);
    q.open();
    if (q.asInteger(u"obtido"_s) != 1)
        return false;
    m_name = name;
    m_heldOnConnect = m_link.connectCount();
    return true;
}

void NamedLock::release()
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

bool NamedLock::lost() const
{
    // A closed link ended its session, and the lock with it.
    return m_heldOnConnect
           && (m_takenAway || !m_link.isOpen() || m_link.isLost() || m_link.connectCount() != *m_heldOnConnect);
}

void NamedLock::confirm()
{
    if (!held())
        return;
    Query q{m_link, u"qtrava"_s, confirmLock};
    q.setParamText(u"nome"_s, m_name);
    q.open();
    m_takenAway = q.asInteger(u"nossa"_s) != 1;
}

std::optional<LockHolder> NamedLock::holder(const QString &name) const
{
    LockHolder holder;
    try {
        Query q{m_link, u"qtrava"_s, lockHolder};
        q.setParamText(u"nome"_s, name);
        q.open();
        holder.connectionId = q.asInteger(u"dono"_s);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (holder.connectionId == 0)
        return std::nullopt;
    try {
        Query q{m_link, u"qtrava"_s, holderHost};
        q.setParamInt(u"id"_s, holder.connectionId);
        q.open();
        if (!q.isEmpty())
            holder.host = q.asString(u"host"_s);
    } catch (const std::exception &) {
        // The process list may not be read: the holder goes without its host.
    }
    return holder;
}

} // namespace vitrana
