// Security warnings: links that run in clear where they should not, and a plain http:// WooCommerce address.
// Talks to no server itself: it looks at both links' state and words what it finds; its caller says it.
#include "sync/servers/SecurityWarnings.h"

#include "config/Settings.h"
#include "data/Connection.h"

#include <QUrl>

#include <utility>

#include <arpa/inet.h>

using namespace Qt::StringLiterals;

namespace vitrana {

bool staysOnThisMachine(const QString &host)
{
    const QString name = host.trimmed().toLower();
    if (name.isEmpty() || name.startsWith(u'/') || name == u"localhost")
        return true;
    // A bracketed IPv6 address as in a URL is taken bare.
    const QString bare = name.startsWith(u'[') && name.endsWith(u']') ? name.mid(1, name.size() - 2) : name;
    const QByteArray text = bare.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

QString plainLinkWarning(const Connection &connection, bool shopLink)
{
    if (!connection.isOpen())
        return {};
    const LinkEncryption encryption = connection.encryption();
    // Nothing travels on a network: there is no one to read it.
    if (encryption.encrypted || staysOnThisMachine(connection.server().host))
        return {};
    const bool remote = shopLink;
    if (encryption.plainReason.isEmpty() && !remote)
        return {};
    QString text = u"Aviso: conexão %1 sem criptografia"_s.arg(connection.caption());
    if (remote)
        text += u" com %1, fora desta máquina: os dados dos clientes viajam em texto claro"_s.arg(
            connection.server().host);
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

void SecurityWarnings::noteLink(const Connection &connection, bool shopLink)
{
    note(connection.name(), plainLinkWarning(connection, shopLink));
}

void SecurityWarnings::noteRestAddress(const Settings &settings)
{
    note(u"WC_URL"_s, restAddressWarning(settings));
}

void SecurityWarnings::note(const QString &topic, const QString &warning)
{
    const NotedWarning noted{topic, warning};
    if (!warning.isEmpty() && !m_noted.contains(noted))
        m_noted << noted;
}

QList<NotedWarning> SecurityWarnings::take()
{
    return std::exchange(m_noted, {});
}

QString NotedWarning::memoryName() const
{
    return u"aviso:%1:%2"_s.arg(topic, text);
}

} // namespace vitrana
