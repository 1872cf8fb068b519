// The REST client: every request of the module, signed by OAuth 1.0a, sent and waited for.
// Talks to the WooCommerce REST API at the shop's address (WC_URL).
#include "rest/RestClient.h"

#include "config/Settings.h"
#include "rest/OAuth1Signer.h"
#include "rest/OAuthStamps.h"
#include "rest/RestResponse.h"
#include "text/Error.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

struct Access
{
    QUrl base;
    QString consumerKey;
    QString consumerSecret;
};

// Names the missing settings, never their values: the keys must not reach a screen or a log.
Access readAccess(const Settings &settings)
{
    // Values are trimmed and the address is parsed strictly, so a malformed one yields an invalid
    // QUrl that is rejected below.
    Access access{QUrl{settings.wcUrl.trimmed(), QUrl::StrictMode}, settings.wcConsumerKey.trimmed(),
                  settings.wcConsumerSecret.trimmed()};
    QStringList missing;
    // The raw setting is tested, so a blank WC_URL is reported as not set rather than as not an
    // address.
    if (settings.wcUrl.trimmed().isEmpty())
        missing << u"WC_URL"_s;
    if (access.consumerKey.isEmpty())
        missing << u"WC_CONSUMER_KEY"_s;
    if (access.consumerSecret.isEmpty())
        missing << u"WC_CONSUMER_SECRET"_s;
    // All missing names come in one message, e.g. "WC_CONSUMER_KEY, WC_CONSUMER_SECRET not set".
    if (!missing.isEmpty())
        throw Error{u"The WooCommerce REST access is not configured: %1 not set"_s.arg(missing.join(u", "_s))};
    const QString scheme = access.base.scheme().toLower();
    // Requiring a host rejects relative values such as "shop" that still parse as valid URLs.
    if (!access.base.isValid() || access.base.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        throw Error{u"WC_URL is not an https:// or http:// address"_s};
    return access;
}

QUrl resourceUrl(const QUrl &base, const QString &resource)
{
    QUrl url{base};
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path.append(u'/');
    QString tail = resource;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    url.setPath(path + tail, QUrl::TolerantMode);
    return url;
}

// Errors below the content range come from the connection (refused, TLS, closed, proxy), not from
// an HTTP status; an answer cut off by one of them is not an answer.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // HTTP status errors start at ContentAccessDenied and pass, so the shop's error answer can
    // still be read.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QString failed(const QString &cause)
{
    return u"REST request failed: %1"_s.arg(cause);
}

} // namespace

RestClient::RestClient(const Settings &settings)
    : m_settings{settings}
    , m_stamps{std::make_unique<OAuthStamps>()}
{}

RestClient::~RestClient() = default;

void RestClient::setStamps(std::unique_ptr<OAuthStamps> stamps)
{
    // A null argument restores the real stamps, so m_stamps is never null.
    m_stamps = stamps ? std::move(stamps) : std::make_unique<OAuthStamps>();
}

void RestClient::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
}

void RestClient::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void RestClient::execute(const QByteArray &method, const QString &resource, const FormFields &body,
                         RestResponse &response)
{
    // The nested event loop below runs timers and signals, which could otherwise start a second
    // request on this client mid-wait.
    if (m_busy)
        throw Error{u"A REST request is already in progress"_s};
    m_busy = true;
    // Clears the flag on every exit, throws included.
    const auto notBusy = qScopeGuard([this] { m_busy = false; });

    // Settings are read at each request, so changed keys or address take effect without a new
    // client.
    const Access access = readAccess(m_settings);
    const QUrl url = resourceUrl(access.base, resource);
    // PUT and POST always count as having a body, even an empty one; other methods only when
    // fields are given.
    const bool hasBody = method == "PUT" || method == "POST" || !body.isEmpty();

    QNetworkRequest request{url};
    request.setRawHeader("Accept", accept);
    request.setRawHeader("Accept-Charset", acceptCharset);
    // A redirect would carry a signature made for another address; show it instead of following.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_sslConfiguration)
        request.setSslConfiguration(*m_sslConfiguration);
    if (hasBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray{contentType});
    const OAuth1Signer signer{access.consumerKey, access.consumerSecret};
    request.setRawHeader("Authorization",
                         signer.authorizationHeader(method, url, m_stamps->nonce(), m_stamps->timestamp(), body));

    // unique_ptr owns the reply, so it is deleted on every return and throw.
    std::unique_ptr<QNetworkReply> reply{
        method == "GET" ? m_manager.get(request)
                        : m_manager.sendCustomRequest(request, method, hasBody ? formEncode(body) : QByteArray{})};
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Either the reply or the timer ends the loop; the check below tells which.
        timer.start(m_timeout);
        // The window stays drawn, but a click cannot start a second request meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Still unfinished means the timer fired; the reply is aborted before the error is thrown.
    if (!reply->isFinished()) {
        reply->abort();
        throw Error{failed(u"no answer within %1 s"_s.arg(m_timeout.count() / 1000.0))};
    }

    // Without a status attribute no HTTP answer arrived at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw Error{failed(reply->errorString())};

    // The answer is stored before its status is judged, so the caller can inspect an error answer.
    response.setAnswer(status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                       reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll());

    // The message prefers the shop's text, then the reason phrase: a bare 404 gives "...with HTTP
    // status 404: Not Found".
    if (!response.isSuccess()) {
        QString why = response.shopMessage();
        if (why.isEmpty())
            why = response.reasonPhrase().isEmpty() ? u"no message"_s : response.reasonPhrase();
        throw Error{u"The shop answered %1 %2 with HTTP status %3: %4"_s.arg(QString::fromLatin1(method), resource,
                                                                             QString::number(response.statusCode()),
                                                                             why)};
    }
    // Content is only checked as JSON after a successful status.
    if (!response.isJson())
        throw Error{u"Response content is not valid JSON"_s};
}

} // namespace vitrana
