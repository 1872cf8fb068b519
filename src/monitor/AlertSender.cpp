// The alert sender: posts the queued alerts, one small JSON document each, in order, in the background.
// Talks to the alert address (ALERTA_URL) over HTTP, and to the local run history (SQLite) that queues them.
#include "monitor/AlertSender.h"

#include "config/AlertAddress.h"
#include "monitor/AlertPolicy.h"
#include "monitor/HistoryStore.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// The state name under which the last delivery error is kept; an empty value means no failure is
// pending, which is how failed() recognises the start of a new episode.
const QString keyDeliveryError = u"alert_delivery_error"_s;

/// Receivers that may take the same message later: a timeout or "too many requests".
bool retryLater(int status)
{
    // These two fall through refused() to failed(), so the alert stays queued instead of being
    // dropped.
    return status == 408 || status == 429;
}

} // namespace

QString AlertSender::deliveryError(const HistoryStore &store)
{
    return store.state(keyDeliveryError);
}

QByteArray AlertSender::body(const AlertEvent &event, const QList<QPair<QString, int>> &pending, bool counted)
{
    // Stays a null JSON value when counted is false, so "pending" is written as null rather than
    // as an empty object.
    QJsonValue waiting;
    if (counted) {
        QJsonObject o;
        for (const auto &[kind, rows] : pending)
            o.insert(kind, rows);
        waiting = o;
    }
    const QJsonObject doc{
        {u"text"_s, event.text},
        {u"event"_s, event.event},
        {u"since"_s, event.since.isValid() ? event.since.toUTC().toString(Qt::ISODate) : QJsonValue{}},
        {u"last_error"_s, event.lastError.isEmpty() ? QJsonValue{} : QJsonValue{event.lastError}},
        {u"pending"_s, waiting},
    };
    return QJsonDocument{doc}.toJson(QJsonDocument::Compact);
}

AlertSender::AlertSender(HistoryStore &store, QObject *parent)
    : QObject{parent}
    , m_store{store}
    , m_network{new QNetworkAccessManager{this}}
{}

AlertSender::~AlertSender() = default;

void AlertSender::flush(const QString &url)
{
    // A round already running is left alone; its chain of postNext calls rereads the queue at each
    // step, so it also reaches alerts queued since it began.
    if (m_busy || !alertAddressUsable(url))
        return;
    m_url = url.trimmed();
    m_busy = true;
    postNext();
}

void AlertSender::postNext()
{
    QList<HistoryStore::QueuedAlert> queued;
    try {
        // A store that cannot be read counts as an empty queue, which ends the round quietly.
        queued = m_store.queuedAlerts();
    } catch (const std::exception &) {
        queued.clear();
    }
    if (queued.isEmpty()) {
        endRound();
        return;
    }
    // Only the oldest alert (lowest id) is posted, and the next one only after this reply is
    // handled, which keeps the order.
    const HistoryStore::QueuedAlert alert = queued.first();
    QNetworkRequest request{QUrl{m_url}};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(postTimeoutMs);
    // A followed 301/302 would turn the POST into a GET: the operator fixes the address instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, alert.body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id = alert.id] {
        reply->deleteLater();
        // Status 0 means no HTTP answer arrived (timeout or connection error); the last branch
        // then reports the network error text.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // Example: 503 is not 2xx, 3xx or a final 4xx, so it goes to failed() and stays queued;
        // 404 goes to refused() and is dropped.
        if (status >= 200 && status < 300)
            delivered(id);
        else if (status >= 300 && status < 400)
            failed(u"HTTP %1, redirecionado para %2 (redirecionamentos não são seguidos)"_s.arg(status).arg(
                reply->header(QNetworkRequest::LocationHeader).toUrl().toString()));
        else if (status >= 400 && status < 500 && !retryLater(status))
            refused(id, status, reason);
        else if (status != 0)
            failed(u"HTTP %1 %2"_s.arg(status).arg(reason).trimmed());
        else
            failed(reply->errorString());
    });
}

void AlertSender::delivered(qint64 id)
{
    try {
        m_store.dropAlert(id);
        // Clears the error only when one is set, so a long run of deliveries writes the state
        // once; clearing it lets the next failure open a new episode.
        if (!deliveryError(m_store).isEmpty())
            m_store.setState(keyDeliveryError, {});
    } catch (const std::exception &) {
        // When the store cannot drop the alert, the round stops instead of posting the same alert
        // again now.
        endRound();
        return;
    }
    postNext();
}

void AlertSender::refused(qint64 id, int status, const QString &reason)
{
    Q_EMIT notice(
        u"alerta descartado: %1 recusou a mensagem com HTTP %2 %3"_s.arg(m_url).arg(status).arg(reason).trimmed());
    try {
        m_store.dropAlert(id);
    } catch (const std::exception &) {
        endRound();
        return;
    }
    postNext();
}

void AlertSender::failed(const QString &error)
{
    // Said once per episode; the store remembers it across runs and processes.
    bool firstOfEpisode = false;
    int waiting = 0;
    try {
        // Read before the write below: a failure opens an episode only when no error was kept. The
        // queue count still includes the alert that just failed.
        firstOfEpisode = deliveryError(m_store).isEmpty();
        m_store.setState(keyDeliveryError, error);
        waiting = int(m_store.queuedAlerts().size());
    } catch (const std::exception &) {
    }
    if (firstOfEpisode)
        Q_EMIT notice(u"alertas não entregues a %1: %2 (%3 na fila, nova tentativa após a próxima sincronização)"_s
                          .arg(m_url, error)
                          .arg(waiting));
    endRound();
}

void AlertSender::endRound()
{
    // Cleared before the signal, so a slot reacting to roundFinished may start a new flush.
    m_busy = false;
    Q_EMIT roundFinished();
}

void AlertSender::waitForRound(int ms)
{
    if (!m_busy)
        return;
    QEventLoop loop;
    // Whichever comes first, the round's end or the timer, quits the loop; after a timeout the
    // round itself keeps running.
    connect(this, &AlertSender::roundFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace vitrana
