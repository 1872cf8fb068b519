#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <chrono>

namespace vitrana::test {

/// fault_proxy.py on 127.0.0.1 in front of the test server (or another local port): a client that
/// connects to port() instead of the server's port gets a link that can be slowed down, reset,
/// refused or stalled from the test. The proxy process ends with the object, and on its own
/// when the test process dies. Every method throws std::runtime_error when the proxy does not
/// answer or rejects the command.
class FaultProxy
{
public:
    /// Which bytes count towards resetAfter(): Up goes towards the server, Down towards the client.
    enum class Direction { Up, Down, Both };
    /// How refuse() turns new connections away.
    enum class Refusal {
        ClosedPort, ///< nothing listens on the port: connecting fails with "connection refused"
        Reset,      ///< the connection is accepted and reset at once, before the server's greeting
    };

    /// What the proxy has seen since it started.
    struct Counters
    {
        qint64 connections{0}; ///< accepted, including refused ones
        qint64 open{0};        ///< being forwarded now
        qint64 refused{0};     ///< reset by Refusal::Reset
        qint64 resets{0};      ///< made by resetAfter()
        qint64 up{0};          ///< bytes forwarded towards the server
        qint64 down{0};        ///< bytes forwarded towards the client
        qint64 delayed{0};     ///< chunks held back by a delay
    };

    /// Starts the proxy in front of 127.0.0.1:@p targetPort; 0 means the test server
    /// (VITRANA_TEST_PORT).
    explicit FaultProxy(int targetPort = 0);
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    /// The port on 127.0.0.1 that clients connect to.
    int port() const { return m_port; }

    /// Holds every chunk for @p oneWay before forwarding it, in each direction, so a request and
    /// its reply gain twice that (20 ms round trip: 10 ms). Order is kept; a burst goes out
    /// together, and connections do not wait for each other.
    void setDelay(std::chrono::milliseconds oneWay);
    /// Resets (RST) every connection, the open ones and those opened later, once @p bytes more went
    /// through it in @p direction; at most that many are forwarded. 0 resets the open ones now.
    void resetAfter(qint64 bytes, Direction direction = Direction::Both);
    /// Stops resetting.
    void stopResets();
    /// Turns new connections away, or accepts them again; open ones carry on either way.
    void refuse(bool on, Refusal how = Refusal::ClosedPort);
    /// Turns new connections away for @p duration, then accepts them again by itself.
    void refuseFor(std::chrono::milliseconds duration, Refusal how = Refusal::ClosedPort);
    /// Stops forwarding in both directions while the connections stay open, or forwards again,
    /// including what was held back.
    void stall(bool on);
    /// Stalls for @p duration and then forwards again by itself, while the test is busy elsewhere.
    void stallFor(std::chrono::milliseconds duration);
    /// Greets new connections as a server without TLS does, or as the server itself again.
    void hideTls(bool on);
    /// Answers the first TLS record of new connections that ask for TLS with a fatal "protocol
    /// version" alert and ends the link, as a server that speaks none of the client's TLS versions
    /// does; connections that do not ask for TLS are forwarded as usual. Or stops doing so.
    void alertTls(bool on);
    /// Ends new connections that ask for TLS at their first TLS record, with nothing sent before
    /// the end, as a path that drops the handshake does. Or stops doing so.
    void endTls(bool on);
    /// On new connections that stay in clear, answers every statement whose text holds @p text
    /// (in any case) with server error @p errorNumber instead of forwarding it.
    void refuseStatements(const QByteArray &text, int errorNumber);
    /// Forwards every statement of new connections again.
    void stopRefusingStatements();
    /// No delay, resets, refusal, stall, hidden TLS, TLS alert, TLS end or refused statements.
    void clear();

    Counters counters();
    /// Bytes forwarded in both directions.
    qint64 bytesForwarded();

private:
    /// Sends one command line and returns the reply after "ok".
    QByteArray command(const QByteArray &line);
    QByteArray readLine();

    QProcess m_process;
    int m_port{0};
};

} // namespace vitrana::test
