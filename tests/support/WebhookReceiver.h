#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace vitrana::test {

/// A webhook on the loopback for the alert tests: answers each request with the next scripted
/// reply (or, when the script is empty, with `status`), notes the method and path of every request
/// and keeps the JSON body of each one answered 200.
class WebhookReceiver : public QObject
{
public:
    struct Reply
    {
        int status;
        QByteArray location; ///< sent as Location when not empty
    };

    WebhookReceiver();

    /// http://127.0.0.1:<port>/hook
    QString url() const;

    QList<Reply> script;
    int status{200};
    QStringList requests; ///< "POST /hook"
    QList<QJsonObject> bodies;

private:
    void take(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace vitrana::test
