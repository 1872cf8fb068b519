// The fault proxy the link tests rely on: forwarding, delay, reset, refusal and stall.
#include "FaultProxy.h"

#include "QtPrinters.h"
#include "TestDatabase.h"

#include <QElapsedTimer>

#include <errmsg.h>
#include <mysql.h>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using vitrana::test::FaultProxy;

namespace {

/// A bare client-library link through the proxy, apart from the program's own connection code.
class Client
{
public:
    // readTimeoutSeconds sets both the read and the write timeout. The stall test passes 1, so a
    // blocked read fails after about a second.
    explicit Client(int port, unsigned readTimeoutSeconds = 10)
        : m_port{port}
    {
        // A 5 s connect timeout keeps a refused or reset connect from holding up the test.
        const unsigned connectTimeout = 5;
        mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
        mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeoutSeconds);
        mysql_options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &readTimeoutSeconds);
    }
    ~Client() { mysql_close(m_mysql); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool connect()
    {
        const vitrana::ServerValues server = vitrana::test::TestDatabase::serverValues();
        const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
        // Uses the test server's credentials, no default database and no client flags. The port is
        // the proxy's, not the server's.
        return mysql_real_connect(m_mysql, "127.0.0.1", user.constData(), password.constData(), nullptr,
                                  static_cast<unsigned>(m_port), nullptr, 0)
               != nullptr;
    }

    /// First column of the first row, or nothing when the query failed.
    std::optional<QByteArray> scalar(const QByteArray &sql)
    {
        // The explicit length carries the half-megabyte statement without relying on a terminating
        // zero. A non-zero return means the query failed.
        if (mysql_real_query(m_mysql, sql.constData(), static_cast<unsigned long>(sql.size())))
            return std::nullopt;
        MYSQL_RES *res = mysql_store_result(m_mysql);
        // A null result covers both a failed read and a statement that returns no rows.
        if (!res)
            return std::nullopt;
        QByteArray value;
        // An empty result set gives an empty array rather than nullopt. The value is copied using
        // its length, so zero bytes inside it are kept.
        if (MYSQL_ROW row = mysql_fetch_row(res))
            value = QByteArray{row[0], static_cast<qsizetype>(mysql_fetch_lengths(res)[0])};
        mysql_free_result(res);
        return value;
    }

    unsigned error() const { return mysql_errno(m_mysql); }
    std::string message() const { return mysql_error(m_mysql); }

private:
    int m_port;
    // The handle is made here and freed by mysql_close in the destructor, which is why copying is
    // deleted.
    MYSQL *m_mysql{mysql_init(nullptr)};
};

bool lostLink(unsigned error)
{
    // The two client errors that mean an established link went away mid-use.
    return error == CR_SERVER_LOST || error == CR_SERVER_GONE_ERROR;
}

bool portRefused(unsigned error)
{
    // The two client errors that mean the TCP connect itself failed.
    return error == CR_CONNECTION_ERROR || error == CR_CONN_HOST_ERROR;
}

/// A reset that comes while the client library is still completing its non-blocking connect
/// shows as a connect error, a later one as a lost connection: which one depends on timing.
bool resetWhileConnecting(unsigned error)
{
    return portRefused(error) || error == CR_SERVER_LOST;
}

class FaultProxyTest : public ::testing::Test
{
protected:
    // Each test gets its own proxy in front of the test server, so every counter starts at zero.
    FaultProxy proxy;
};

} // namespace

TEST_F(FaultProxyTest, ForwardsBothWaysAndCounts)
{
    Client client{proxy.port()};
    ASSERT_TRUE(client.connect()) << client.message();
    EXPECT_EQ(client.scalar("SELECT 6 * 7"), "42");

    const FaultProxy::Counters seen = proxy.counters();
    // Exactly one connection was made, and it is still open while the counters are read.
    EXPECT_EQ(seen.connections, 1);
    EXPECT_EQ(seen.open, 1);
    EXPECT_GT(seen.up, 0);
    EXPECT_GT(seen.down, 0);
    EXPECT_EQ(seen.delayed, 0);
    EXPECT_EQ(seen.resets, 0);
    EXPECT_EQ(proxy.bytesForwarded(), seen.up + seen.down);
}

TEST_F(FaultProxyTest, DelayHoldsEachDirectionAndKeepsTheOrderOfALargeTransfer)
{
    Client client{proxy.port()};
    ASSERT_TRUE(client.connect()) << client.message();
    // The delay is set after connecting, so the handshake is not slowed.
    proxy.setDelay(100ms);

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client.scalar("SELECT 1"), "1") << client.message();
    // 200 ms is 100 ms for the query going up plus 100 ms for the reply coming down.
    EXPECT_GE(timer.elapsed(), 200) << "a request and its reply are each held 100 ms";
    EXPECT_GE(proxy.counters().delayed, 2);

    // Half a megabyte up and back in many chunks: any reordering would garble the numbers.
    QByteArray text;
    // The numbers 0 to 99999, each followed by a comma, make 588,890 bytes.
    for (int i = 0; i < 100000; ++i)
        text += QByteArray::number(i) + ',';
    EXPECT_EQ(client.scalar("SELECT '" + text + "'"), text) << client.message();
    // More than four held chunks means the large transfer went through the delay in several
    // pieces.
    EXPECT_GT(proxy.counters().delayed, 4);
}

TEST_F(FaultProxyTest, ResetAfterSomeBytesEndsTheLinkWithALostConnection)
{
    // 100000 x's make the request far longer than the 1000-byte Up allowance below.
    const QByteArray longRequest = "SELECT LENGTH('" + QByteArray(100000, 'x') + "')";
    struct Case
    {
        const char *name;
        qint64 bytes;
        FaultProxy::Direction direction;
        QByteArray sql;
    };
    const Case cases[]{
        {"at once", 0, FaultProxy::Direction::Both, "SELECT 1"},
        {"in the middle of a reply", 1000, FaultProxy::Direction::Down, "SELECT REPEAT('x', 100000)"},
        {"in the middle of a request", 1000, FaultProxy::Direction::Up, longRequest},
        {"after a few bytes either way", 30, FaultProxy::Direction::Both, "SELECT 1"},
    };
    // Counts up across the cases because the proxy keeps one resets counter for its whole life.
    qint64 resets = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client{proxy.port()};
        ASSERT_TRUE(client.connect()) << client.message();
        // Set after the connect, so the allowance counts from the query onwards, not from the
        // handshake.
        proxy.resetAfter(c.bytes, c.direction);
        EXPECT_EQ(client.scalar(c.sql), std::nullopt);
        EXPECT_TRUE(lostLink(client.error())) << client.error() << ' ' << client.message();
        EXPECT_EQ(proxy.counters().resets, ++resets);
        // Without this, the next case's connection would also be reset, since a reset setting
        // covers connections opened later.
        proxy.stopResets();
    }

    // The count starts again for a new connection: a handshake longer than the allowance breaks.
    proxy.resetAfter(10, FaultProxy::Direction::Down);
    Client cut{proxy.port()};
    // An allowance of 10 bytes down is less than the server's greeting, so the connect itself
    // breaks.
    EXPECT_FALSE(cut.connect());
    EXPECT_TRUE(resetWhileConnecting(cut.error())) << cut.error() << ' ' << cut.message();

    // Clears the reset setting so a new connection goes through whole.
    proxy.clear();
    Client after{proxy.port()};
    ASSERT_TRUE(after.connect()) << after.message();
    EXPECT_EQ(after.scalar("SELECT 1"), "1");
}

TEST_F(FaultProxyTest, RefusedConnectionsFailToConnectWhileOpenOnesCarryOn)
{
    Client open{proxy.port()};
    ASSERT_TRUE(open.connect()) << open.message();

    struct Case
    {
        const char *name;
        FaultProxy::Refusal how;
        bool (*expected)(unsigned error);
    };
    const Case cases[]{
        {"closed port", FaultProxy::Refusal::ClosedPort, portRefused},
        {"reset before the greeting", FaultProxy::Refusal::Reset, resetWhileConnecting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        proxy.refuse(true, c.how);
        Client refused{proxy.port()};
        EXPECT_FALSE(refused.connect());
        EXPECT_TRUE(c.expected(refused.error())) << refused.error() << ' ' << refused.message();
        // The link opened before the refusal keeps answering queries.
        EXPECT_EQ(open.scalar("SELECT 1"), "1") << open.message();

        proxy.refuse(false);
        Client again{proxy.port()};
        ASSERT_TRUE(again.connect()) << again.message();
        EXPECT_EQ(again.scalar("SELECT 2"), "2");
    }
    // ClosedPort never accepts a connection, so only the Reset case adds to refused, which gives
    // 1.
    EXPECT_EQ(proxy.counters().refused, 1) << "only the accepting refusal sees the connection";
}

TEST_F(FaultProxyTest, StallTimesOutAReadAndForwardingResumes)
{
    // A 1 s read timeout lets the stalled query fail quickly.
    Client stalled{proxy.port(), 1};
    ASSERT_TRUE(stalled.connect()) << stalled.message();
    proxy.stall(true);
    EXPECT_EQ(stalled.scalar("SELECT 1"), std::nullopt);
    // A read that times out is reported as a lost connection.
    EXPECT_EQ(stalled.error(), CR_SERVER_LOST) << stalled.message();

    proxy.stall(false);
    // A new client is needed because the stalled one has lost its link.
    Client fresh{proxy.port()};
    ASSERT_TRUE(fresh.connect()) << fresh.message();
    EXPECT_EQ(fresh.scalar("SELECT 2"), "2");

    // A stall that ends by itself delays the query instead of failing it.
    QElapsedTimer timer;
    timer.start();
    // stallFor() returns as soon as the proxy acknowledges the command. The query below is sent
    // into the stall and answered once the stall ends after 300 ms.
    proxy.stallFor(300ms);
    EXPECT_EQ(fresh.scalar("SELECT 3"), "3") << fresh.message();
    EXPECT_GE(timer.elapsed(), 300);
}

// A statement refused as a Galera node refuses get_lock: the client gets the error and the link
// goes on; connections opened before, or after it stops, are not touched.
TEST_F(FaultProxyTest, RefusedStatementsGetTheServersErrorAndTheLinkGoesOn)
{
    Client before{proxy.port()};
    ASSERT_TRUE(before.connect()) << before.message();
    // Only connections opened after this call are filtered, so before still forwards every
    // statement.
    proxy.refuseStatements("GET_LOCK", 1235);
    Client refused{proxy.port()};
    ASSERT_TRUE(refused.connect()) << refused.message();
    // Matching ignores case, so lower-case get_lock still matches "GET_LOCK".
    EXPECT_EQ(refused.scalar("SELECT get_lock('vitrana-teste', 0)"), std::nullopt);
    EXPECT_EQ(refused.error(), 1235u) << refused.message();
    // The refused statement did not end the link: the next query on the same connection works.
    EXPECT_EQ(refused.scalar("SELECT 4"), "4") << refused.message();
    // The unfiltered link takes the lock and gets 1.
    EXPECT_EQ(before.scalar("SELECT get_lock('vitrana-teste', 0)"), "1") << before.message();

    proxy.stopRefusingStatements();
    Client after{proxy.port()};
    ASSERT_TRUE(after.connect()) << after.message();
    // release_lock gives 0 when the lock exists but another session holds it, which shows that
    // before still owns it.
    EXPECT_EQ(after.scalar("SELECT release_lock('vitrana-teste')"), "0") << "held by the first link";
}
