#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vitrana::test {

/// A MySQL server that is no server, on 127.0.0.1, for the tests of what a client hands over at
/// login. It greets without TLS (as a server without it, or anything on the path that strips it,
/// does), takes the client's login packet, and then asks for the password the way its script
/// says; it never lets anyone in. Every byte it receives is kept. Connections are served one at a
/// time, in a thread of its own, until the object goes.
class FakeMySqlServer
{
public:
    /// What it asks for after the login packet, through an authentication switch.
    enum class Ask {
        ClearPassword,   ///< mysql_clear_password: the password itself
        Dialog,          ///< dialog, with a password question: the password itself
        CachingSha2Full, ///< caching_sha2_password, then "perform full authentication" (0x01 0x04)
    };

    /// What it has seen since it started.
    struct Seen
    {
        int connections{0};  ///< accepted
        int logins{0};       ///< login packets (a first packet other than a request for TLS)
        int silent{0};       ///< connections that ended without the client sending a byte
        QByteArray received; ///< every byte from every connection, in order
    };

    /// Listens on a free loopback port. Throws std::runtime_error when it cannot.
    explicit FakeMySqlServer(Ask ask);
    ~FakeMySqlServer();
    FakeMySqlServer(const FakeMySqlServer &) = delete;
    FakeMySqlServer &operator=(const FakeMySqlServer &) = delete;

    int port() const { return m_port; }
    /// What it has seen, once it is done with the connections it has accepted (a client that
    /// hung up may be ahead of the server noticing it); after 10 s, as far as it got.
    Seen seen() const;

private:
    void serve();
    void serveOne(int socket);
    /// Appends to what was received and counts; under the lock.
    void note(const QByteArray &bytes);

    Ask m_ask;
    int m_listener{-1};
    int m_port{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    Seen m_seen;
    int m_serving{0}; ///< connections accepted and not yet closed
    std::thread m_thread;
};

} // namespace vitrana::test
