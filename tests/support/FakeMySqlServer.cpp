// A loopback listener that speaks just enough of the MySQL protocol to greet, take a login and ask
// for the password: the greeting (protocol 10), an authentication switch, caching_sha2_password's
// "more data" and an error packet, each written out here byte by byte.
#include "FakeMySqlServer.h"

#include <mysql.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace vitrana::test {

namespace {

using namespace std::chrono_literals;

// What the greeting offers: a MySQL 8 server (CLIENT_MYSQL, the long password bit) without CLIENT_SSL.
constexpr quint32 capabilities = CLIENT_MYSQL | CLIENT_LONG_FLAG | CLIENT_CONNECT_WITH_DB | CLIENT_PROTOCOL_41
                                 | CLIENT_TRANSACTIONS | CLIENT_SECURE_CONNECTION | CLIENT_MULTI_STATEMENTS
                                 | CLIENT_MULTI_RESULTS | CLIENT_PS_MULTI_RESULTS | CLIENT_PLUGIN_AUTH
                                 | CLIENT_CONNECT_ATTRS | CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA;
static_assert((capabilities & CLIENT_SSL) == 0);

// The challenge, 20 bytes without a zero.
const QByteArray scramble{"0123456789abcdefghij"};

// How long one read waits for the client before the connection is given up.
constexpr auto readLimit = 10s;

void appendLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

QByteArray greeting()
{
    QByteArray p;
    p += '\x0a';
    p += QByteArray{"8.0.36-fake"} + '\0';
    appendLe(p, 7, 4); // connection id
    p += scramble.left(8) + '\0';
    appendLe(p, capabilities & 0xffff, 2);
    p += '\x21'; // utf8_general_ci
    appendLe(p, SERVER_STATUS_AUTOCOMMIT, 2);
    appendLe(p, capabilities >> 16, 2);
    p += static_cast<char>(scramble.size() + 1);
    p += QByteArray(10, '\0');
    p += scramble.mid(8) + '\0';
    p += QByteArray{"mysql_native_password"} + '\0';
    return p;
}

QByteArray authSwitch(const QByteArray &method, const QByteArray &data)
{
    return '\xfe' + method + '\0' + data;
}

QByteArray accessDenied()
{
    QByteArray p;
    p += '\xff';
    appendLe(p, 1045, 2);
    p += QByteArray{"#28000Access denied (fake server)"};
    return p;
}

bool writeAll(int socket, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool writePacket(int socket, quint8 sequence, const QByteArray &payload)
{
    QByteArray packet;
    appendLe(packet, static_cast<quint32>(payload.size()), 3);
    packet += static_cast<char>(sequence);
    return writeAll(socket, packet + payload);
}

/// Reads exactly @p size bytes; empty when the client hangs up, the wait runs out or @p stop is set.
std::optional<QByteArray> readExactly(int socket, qsizetype size, const std::atomic<bool> &stop)
{
    QByteArray bytes;
    const auto deadline = std::chrono::steady_clock::now() + readLimit;
    while (bytes.size() < size) {
        if (stop || std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        pollfd fd{socket, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const auto wanted = static_cast<size_t>(std::min<qsizetype>(size - bytes.size(), sizeof buffer));
        const ssize_t n = ::recv(socket, buffer, wanted, 0);
        if (n <= 0)
            return std::nullopt;
        bytes.append(buffer, n);
    }
    return bytes;
}

/// One packet with its 4-byte header; empty as readExactly().
std::optional<QByteArray> readPacket(int socket, const std::atomic<bool> &stop)
{
    const std::optional<QByteArray> header = readExactly(socket, 4, stop);
    if (!header)
        return std::nullopt;
    const auto byte = [&header](int i) { return static_cast<quint32>(static_cast<quint8>(header->at(i))); };
    const std::optional<QByteArray> payload = readExactly(socket, byte(0) | byte(1) << 8 | byte(2) << 16, stop);
    if (!payload)
        return *header;
    return *header + *payload;
}

} // namespace

FakeMySqlServer::FakeMySqlServer(Ask ask)
    : m_ask{ask}
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        throw std::runtime_error{"fake server: no socket"};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(m_listener);
        throw std::runtime_error{"fake server: cannot listen on the loopback"};
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread{[this] { serve(); }};
}

FakeMySqlServer::~FakeMySqlServer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

FakeMySqlServer::Seen FakeMySqlServer::seen() const
{
    std::unique_lock lock{m_mutex};
    m_done.wait_for(lock, 10s, [this] { return m_serving == 0; });
    return m_seen;
}

void FakeMySqlServer::serve()
{
    while (!m_stop) {
        pollfd fd{m_listener, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        {
            const std::lock_guard lock{m_mutex};
            ++m_seen.connections;
            ++m_serving;
        }
        serveOne(socket);
        ::close(socket);
        {
            const std::lock_guard lock{m_mutex};
            --m_serving;
        }
        m_done.notify_all();
    }
}

void FakeMySqlServer::serveOne(int socket)
{
    if (!writePacket(socket, 0, greeting()))
        return;
    int packets = 0;
    while (const std::optional<QByteArray> packet = readPacket(socket, m_stop)) {
        ++packets;
        const auto sequence = static_cast<quint8>(packet->at(3));
        const QByteArray payload = packet->mid(4);
        const bool tlsRequest = packets == 1 && payload.size() == 32;
        note(*packet);
        if (tlsRequest)
            return; // no TLS to speak: hang up
        if (packets == 1) {
            {
                const std::lock_guard lock{m_mutex};
                ++m_seen.logins;
            }
            QByteArray request;
            switch (m_ask) {
            case Ask::ClearPassword:
                request = authSwitch("mysql_clear_password", scramble + '\0');
                break;
            case Ask::Dialog:
                // 4: a password question, whose answer the client takes from its password setting.
                request = authSwitch("dialog", QByteArray{"\x04Password: "});
                break;
            case Ask::CachingSha2Full:
                request = authSwitch("caching_sha2_password", scramble + '\0');
                break;
            }
            if (!writePacket(socket, sequence + 1, request))
                return;
        } else if (packets == 2 && m_ask == Ask::CachingSha2Full) {
            // "More data": the key is not in the cache, perform full authentication. A client on a
            // plain link now asks for the RSA key (0x02); one that thinks itself secure sends the password.
            if (!writePacket(socket, sequence + 1, QByteArray{"\x01\x04", 2}))
                return;
        } else {
            writePacket(socket, sequence + 1, accessDenied());
            return;
        }
    }
    if (packets == 0) {
        const std::lock_guard lock{m_mutex};
        ++m_seen.silent;
    }
}

void FakeMySqlServer::note(const QByteArray &bytes)
{
    const std::lock_guard lock{m_mutex};
    m_seen.received += bytes;
}

} // namespace vitrana::test
