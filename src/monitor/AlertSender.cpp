// The alert sender: posts the queued alerts, one small JSON document each, in order, in the background.
// Talks to the alert address (ALERTA_URL) over HTTP, and to the local run history (SQLite) that queues them.
#include "monitor/AlertSender.h"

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

namespace vitrana {

QByteArray AlertSender::body(const AlertEvent &event, const QList<QPair<QString, int>> &pending, bool counted)
{
    QJsonValue waiting;
    if (counted) {
        QJsonObject o;
        for (const auto &[kind, rows] : pending)
            o.insert(kind, rows);
        waiting = o;
    }
    const QJsonObject doc{
        {QStringLiteral("text"), event.text},
        {QStringLiteral("event"), event.event},
        {QStringLiteral("since"), event.since.isValid() ? event.since.toUTC().toString(Qt::ISODate) : QJsonValue{}},
        {QStringLiteral("last_error"), event.lastError.isEmpty() ? QJsonValue{} : QJsonValue{event.lastError}},
        {QStringLiteral("pending"), waiting},
    };
    return QJsonDocument{doc}.toJson(QJsonDocument::Compact);
}

AlertSender::AlertSender(HistoryStore &store, QObject *parent)
    : QObject{parent}
    , m_store{store}
    , m_network{new QNetworkAccessManager{this}}
{
}

AlertSender::~AlertSender() = default;

void AlertSender::flush(const QString &url)
{
    if (m_busy || url.isEmpty())
        return;
    m_url = url;
    m_busy = true;
    postNext();
}

void AlertSender::postNext()
{
    QList<HistoryStore::QueuedAlert> queued;
    try {
        queued = m_store.queuedAlerts();
    } catch (const std::exception &) {
        queued.clear();
    }
    if (queued.isEmpty()) {
        m_busy = false;
        Q_EMIT roundFinished();
        return;
    }
    const HistoryStore::QueuedAlert alert = queued.first();
    QNetworkRequest request{QUrl{m_url}};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(postTimeoutMs);
    QNetworkReply *reply = m_network->post(request, alert.body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id = alert.id] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            // Stays queued for the round after the next run.
            m_busy = false;
            Q_EMIT roundFinished();
            return;
        }
        try {
            m_store.dropAlert(id);
        } catch (const std::exception &) {
            m_busy = false;
            Q_EMIT roundFinished();
            return;
        }
        postNext();
    });
}

void AlertSender::waitForRound(int ms)
{
    if (!m_busy)
        return;
    QEventLoop loop;
    connect(this, &AlertSender::roundFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace vitrana
