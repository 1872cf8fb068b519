#include "sync/run/RunLock.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QCryptographicHash>

namespace vitrana {

namespace {

const QString takeLock = QStringLiteral("select get_lock(:nome, 0) as obtido");
const QString giveLock = QStringLiteral("select release_lock(:nome) as liberado");
// The server refuses longer lock names.
constexpr qsizetype maxNameLength = 64;

} // namespace

RunLock::RunLock(Connection &erp)
    : m_erp{erp}
{
}

QString RunLock::name(const QString &database, int empresa)
{
    const QString plain = QStringLiteral("vitrana:%1:%2").arg(database).arg(empresa);
    if (plain.toUtf8().size() <= maxNameLength)
        return plain;
    const QByteArray digest = QCryptographicHash::hash(plain.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("vitrana:") + QString::fromLatin1(digest);
}

bool RunLock::acquire(const QString &name)
{
    m_heldOnConnect.reset();
    Query q{m_erp, QStringLiteral("qtrava"), takeLock};
    q.setParamText(QStringLiteral("nome"), name);
    q.open();
    if (q.asInteger(QStringLiteral("obtido")) != 1)
        return false;
    m_name = name;
    m_heldOnConnect = m_erp.connectCount();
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
        Query q{m_erp, QStringLiteral("qtrava"), giveLock};
        q.setParamText(QStringLiteral("nome"), m_name);
        q.open();
    } catch (const std::exception &) {
        // The link broke: the server released the lock with the session.
    }
}

bool RunLock::lost() const
{
    // A closed link ended its session, and the lock with it.
    return m_heldOnConnect && (!m_erp.isOpen() || m_erp.isLost() || m_erp.connectCount() != *m_heldOnConnect);
}

} // namespace vitrana
