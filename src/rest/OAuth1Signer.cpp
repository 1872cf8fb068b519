// The OAuth 1.0a signer: the HMAC-SHA1 signature and Authorization header a WooCommerce shop checks.
// Talks to no server: it signs the requests RestClient sends.
#include "rest/OAuth1Signer.h"

#include <QMultiMap>
#include <QOAuth1Signature>
#include <QVariant>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

QMultiMap<QString, QVariant> protocolParameters(const QString &consumerKey, const QString &token, const QString &nonce,
                                                qint64 timestamp)
{
    QMultiMap<QString, QVariant> parameters;
    parameters.insert(u"oauth_consumer_key"_s, consumerKey);
    parameters.insert(u"oauth_nonce"_s, nonce);
    parameters.insert(u"oauth_signature_method"_s, u"HMAC-SHA1"_s);
    parameters.insert(u"oauth_timestamp"_s, QString::number(timestamp));
    parameters.insert(u"oauth_version"_s, u"1.0"_s);
    if (!token.isEmpty())
        parameters.insert(u"oauth_token"_s, token);
    return parameters;
}

void setMethod(QOAuth1Signature &signature, const QByteArray &method)
{
    using M = QOAuth1Signature::HttpRequestMethod;
    if (method == "GET")
        signature.setHttpRequestMethod(M::Get);
    else if (method == "PUT")
        signature.setHttpRequestMethod(M::Put);
    else if (method == "POST")
        signature.setHttpRequestMethod(M::Post);
    else if (method == "DELETE")
        signature.setHttpRequestMethod(M::Delete);
    else if (method == "HEAD")
        signature.setHttpRequestMethod(M::Head);
    else {
        signature.setHttpRequestMethod(M::Custom);
        signature.setCustomMethodString(method);
    }
}

} // namespace

OAuth1Signer::OAuth1Signer(const QString &consumerKey, const QString &consumerSecret, const QString &token,
                           const QString &tokenSecret)
    : m_consumerKey{consumerKey}
    , m_consumerSecret{consumerSecret}
    , m_token{token}
    , m_tokenSecret{tokenSecret}
{}

QUrl OAuth1Signer::normalisedUrl(const QUrl &url)
{
    QUrl result{url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment)};
    const QString scheme = result.scheme().toLower();
    if ((scheme == u"https" && result.port() == 443) || (scheme == u"http" && result.port() == 80))
        result.setPort(-1);
    if (result.path().isEmpty())
        result.setPath(u"/"_s);
    return result;
}

QByteArray OAuth1Signer::signature(const QByteArray &method, const QUrl &url, const QString &nonce, qint64 timestamp,
                                   const FormFields &formBody) const
{
    // QOAuth1Signature builds the base string from exactly the parameters it is given plus the
    // URL's query, so leaving the PUT body out is enough to match the shop. A POST body goes in
    // with the parameters: its addRequestBody() reads the items back partly encoded and would
    // encode "+", "&" or "%" in a value twice.
    auto parameters = protocolParameters(m_consumerKey, m_token, nonce, timestamp);
    if (method == "POST") {
        for (const auto &[name, value] : formBody)
            parameters.insert(name, value);
    }
    QOAuth1Signature signer{normalisedUrl(url), m_consumerSecret, m_tokenSecret,
                            QOAuth1Signature::HttpRequestMethod::Get, parameters};
    setMethod(signer, method);
    return signer.hmacSha1().toBase64();
}

QByteArray OAuth1Signer::authorizationHeader(const QByteArray &method, const QUrl &url, const QString &nonce,
                                             qint64 timestamp, const FormFields &formBody) const
{
    auto parameters = protocolParameters(m_consumerKey, m_token, nonce, timestamp);
    parameters.insert(u"oauth_signature"_s, QString::fromLatin1(signature(method, url, nonce, timestamp, formBody)));
    QByteArray header{"OAuth "};
    bool first = true;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) { // QMultiMap iterates sorted by name
        if (!first)
            header.append(", ");
        first = false;
        header.append(QUrl::toPercentEncoding(it.key()));
        header.append("=\"");
        header.append(QUrl::toPercentEncoding(it.value().toString()));
        header.append('"');
    }
    return header;
}

} // namespace vitrana
