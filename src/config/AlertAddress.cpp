// The alert address (ALERTA_URL) as the settings check and the alert sender judge it.
// Talks to no server.
#include "config/AlertAddress.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// The usability check and the warning both parse the trimmed text in strict mode, so blanks around
// the address do not make it unusable.
QUrl parsed(const QString &url)
{
    return QUrl{url.trimmed(), QUrl::StrictMode};
}

// Compared in lower case: localhost, its subdomains, any address starting "127." and "::1" count
// as this machine.
bool isLoopback(const QString &host)
{
    const QString name = host.toLower();
    return name == u"localhost" || name.endsWith(u".localhost") || name.startsWith(u"127.") || name == u"::1";
}

} // namespace

bool alertAddressUsable(const QString &url)
{
    const QUrl u = parsed(url);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == u"http" || scheme == u"https") && !u.host().isEmpty();
}

QString alertAddressWarning(const QString &url)
{
    // A blank address means no alerts and draws no warning.
    if (url.trimmed().isEmpty())
        return {};
    if (!alertAddressUsable(url))
        return u"ALERTA_URL=%1: endereço inválido (use http:// ou https:// com o nome do servidor); "
               "os alertas não serão enviados"_s.arg(url.trimmed());
    const QUrl u = parsed(url);
    if (u.scheme().toLower() == u"http" && !isLoopback(u.host()))
        return u"ALERTA_URL usa http:// com %1, fora desta máquina: os alertas viajam em texto claro"_s.arg(u.host());
    return {};
}

} // namespace vitrana
