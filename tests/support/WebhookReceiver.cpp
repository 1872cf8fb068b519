/*
 * Serves one HTTP request per connection on a loopback port chosen by the system. Bytes from each
 * socket build up in a per-socket buffer until the headers and the declared body have arrived. The
 * request is then noted, answered from the script or with the default status, and the connection
 * closed.
 */
#include "WebhookReceiver.h"

#include <QJsonDocument>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace vitrana::test {

WebhookReceiver::WebhookReceiver()
{
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
    });
}

QString WebhookReceiver::url() const
{
    return u"http://127.0.0.1:%1/hook"_s.arg(m_server.serverPort());
}

void WebhookReceiver::take(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A partial read returns and waits for the next readyRead; the buffer keeps what came so far.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    qsizetype length = 0;
    for (const QByteArray &line : buffer.left(headerEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
    requests << QString::fromLatin1(first.value(0) + ' ' + first.value(1));
    const Reply reply = script.isEmpty() ? Reply{status, {}} : script.takeFirst();
    if (reply.status == 200)
        bodies << QJsonDocument::fromJson(buffer.mid(headerEnd + 4, length)).object();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    if (!reply.location.isEmpty())
        head += "Location: " + reply.location + "\r\n";
    socket->write(head + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    m_buffers.remove(socket);
}

} // namespace vitrana::test
