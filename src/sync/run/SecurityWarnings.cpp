// Security warnings: links that run in clear where they should not, and a plain http:// WooCommerce address.
// Talks to no server itself: it looks at both links' state and logs through ActivityLog (the ERP server, con).
#include "sync/run/SecurityWarnings.h"

#include "config/Settings.h"
#include "data/Connection.h"
#include "sync/run/ActivityLog.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// A host name that stays on this machine: loopback, or empty or a path for the local socket.
bool isLocalHost(const QString &host)
{
    const QString name = host.trimmed().toLower();
    return name.isEmpty() || name == u"localhost" || name.startsWith(u"127.") || name == u"::1"
           || name.startsWith(u'/');
}

} // namespace

QString plainLinkWarning(const Connection &connection, bool shopLink)
{
    if (!connection.isOpen())
        return {};
    const LinkEncryption encryption = connection.encryption();
    if (encryption.encrypted)
        return {};
    const bool remote = shopLink && !isLocalHost(connection.server().host);
    if (encryption.plainReason.isEmpty() && !remote)
        return {};
    QString text = u"Aviso: conexão %1 sem criptografia"_s.arg(connection.caption());
    if (remote)
        text += u" com %1, fora desta máquina: os dados dos clientes viajam em texto claro"_s
                    .arg(connection.server().host);
    if (!encryption.plainReason.isEmpty())
        text += u" (%1)"_s.arg(encryption.plainReason);
    return text;
}

QString restAddressWarning(const Settings &settings)
{
    const QUrl url{settings.wcUrl.trimmed()};
    if (url.scheme().compare(u"http", Qt::CaseInsensitive) != 0)
        return {};
    return u"Aviso: WC_URL usa http:// sem criptografia; as chaves da API REST viajam em texto claro"_s;
}

void SecurityWarnings::noteLink(ActivityLog &log, const Connection &connection, bool shopLink)
{
    note(log, connection.name(), plainLinkWarning(connection, shopLink));
}

void SecurityWarnings::noteRestAddress(ActivityLog &log, const Settings &settings)
{
    note(log, u"WC_URL"_s, restAddressWarning(settings));
}

void SecurityWarnings::note(ActivityLog &log, const QString &topic, const QString &warning)
{
    QString &logged = m_logged[topic];
    if (warning == logged)
        return;
    logged = warning;
    if (!warning.isEmpty())
        logLine(log, warning);
}

} // namespace vitrana
