#pragma once

#include "rest/FormFields.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace vitrana {

/// Signs requests by OAuth 1.0a (RFC 5849) with HMAC-SHA1, the way a WooCommerce shop checks them:
/// the base string holds the URL's query parameters, the oauth_* parameters and, for POST only,
/// the form body (the shop's PHP does not parse a PUT body, so a PUT signed with its body is
/// refused). The shop uses no token; one can be given for the general one- or three-legged form.
class OAuth1Signer
{
public:
    OAuth1Signer(const QString &consumerKey, const QString &consumerSecret, const QString &token = {},
                 const QString &tokenSecret = {});

    /// The base64 HMAC-SHA1 signature of a request to @p url (whose query takes part) with the
    /// given nonce and timestamp; @p formBody takes part only when @p method is "POST".
    QByteArray signature(const QByteArray &method, const QUrl &url, const QString &nonce, qint64 timestamp,
                         const FormFields &formBody = {}) const;

    /// The Authorization header value: "OAuth " and the oauth_* parameters with the signature,
    /// sorted by name, each value percent-encoded (the shop URL-decodes them, so a raw "+" of the
    /// base64 signature would turn into a space there).
    QByteArray authorizationHeader(const QByteArray &method, const QUrl &url, const QString &nonce, qint64 timestamp,
                                   const FormFields &formBody = {}) const;

    /// @p url as the base string needs it: no user info or fragment, and the port dropped when it
    /// is the scheme's default (QUrl keeps an explicit ":443", which would change the signature).
    static QUrl normalisedUrl(const QUrl &url);

private:
    QString m_consumerKey;
    QString m_consumerSecret;
    QString m_token;
    QString m_tokenSecret;
};

} // namespace vitrana
