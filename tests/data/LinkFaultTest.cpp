// The data layer when its link breaks: a reset in the middle of a result, a statement whose
// parameters do not match, and what the link does after it was lost. Run under the sanitizer
// build in CI, where a statement freed twice or used after it was freed fails the test.
#include "data/Cad.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Query.h"

#include "FaultProxy.h"
#include "TestDatabase.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// A table of 300 rows of 1000 characters: its result takes several network reads.
class LinkFaultTest : public ::testing::Test
{
protected:
    LinkFaultTest()
    {
        db.exec(u"create table t (id int primary key, txt varchar(1000));"
                "insert into t with recursive s(n) as (select 1 union all select n + 1 from s where n < 300) "
                "select n, repeat('x', 1000) from s"_s);
        ServerValues throughProxy = db.values();
        throughProxy.host = u"127.0.0.1"_s;
        throughProxy.port = proxy.port();
        link.setServer(throughProxy);
    }

    TestDatabase db;
    FaultProxy proxy;
    Cad cad;
    Connection &link{cad.con_externo};
};

QString messageOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const DbError &e) {
        return e.message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST_F(LinkFaultTest, AResetInTheMiddleOfAResultLeavesNoStatementBehind)
{
    struct Case
    {
        const char *name;
        bool ranBefore; ///< the statement is in the link's cache already
    };
    for (const Case c : {Case{"new statement", false}, Case{"cached statement", true}}) {
        SCOPED_TRACE(c.name);
        Query list{link, u"lista"_s, u"select * from t order by id"_s};
        link.open();
        if (c.ranBefore) {
            list.open();
            list.close();
        }
        proxy.resetAfter(20000, FaultProxy::Direction::Down);
        const QString lost = messageOf([&] { list.open(); });
        EXPECT_TRUE(lost.startsWith(u"Conexão EXTERNA (loja) perdida: "_s)) << lost.toStdString();
        EXPECT_FALSE(list.isOpen());
        proxy.stopResets();

        // The broken link keeps failing, with the same message, also when closed, until it is
        // opened again; the statement it held is gone with it.
        EXPECT_TRUE(link.isLost());
        EXPECT_EQ(messageOf([&] { list.open(); }), lost);
        link.close();
        EXPECT_EQ(messageOf([&] { list.open(); }), lost);
        link.open();
        list.open();
        EXPECT_EQ(list.rowCount(), 300);
        EXPECT_EQ(list.asString(u"txt"_s).size(), 1000);
        list.close();
        link.close();
    }
}

TEST_F(LinkFaultTest, AStatementWithTheWrongNumberOfParametersSaysHowMany)
{
    // The two round trips that MySQL servers need check the count before anything runs.
    link.setPortable(true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new statement" : "again");
        EXPECT_EQ(messageOf([&] { link.run("select ? as a, ? as b", {Value{qint64{1}}}); }),
                  u"Statement expects 2 parameters, 1 given"_s);
    }
    ResultSet rows;
    link.run("select ? as a, ? as b", {Value{qint64{1}}, Value{qint64{2}}}, &rows);
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(std::get<qint64>(rows.rows[0][1]), 2);
    link.close();
}

TEST_F(LinkFaultTest, ALinkLostInsideATransactionCommitsNothingOfIt)
{
    db.exec(u"create table w (id int primary key) engine=InnoDB"_s);
    Query insert{link, u"query1"_s, u"insert into w values (:id)"_s};
    {
        Transaction transaction{link};
        insert.setParamInt(u"id"_s, 1);
        insert.execute();
        proxy.resetAfter(0);
        insert.setParamInt(u"id"_s, 2);
        EXPECT_THROW(insert.execute(), DbError);
        proxy.stopResets();
        // No new link under the transaction's feet: its later statements fail too.
        insert.setParamInt(u"id"_s, 3);
        EXPECT_THROW(insert.execute(), DbError);
    }
    EXPECT_EQ(db.scalar(u"select count(*) from w"_s), u"0"_s);
    link.open();
    insert.setParamInt(u"id"_s, 4);
    insert.execute();
    EXPECT_EQ(db.scalar(u"select group_concat(id) from w"_s), u"4"_s);
}

TEST_F(LinkFaultTest, AStalledLinkGivesUpWhenItsTimeoutRunsOutAndSaysWhich)
{
    const QByteArray large(8 * 1024 * 1024, 'x'); // more than the socket buffers take at once
    struct Case
    {
        const char *name;
        LinkTimeouts timeouts;
        bool connected;     ///< the link is open before the stall
        bool preparedLarge; ///< the large statement ran before the stall
        QByteArray value;   ///< sent with "select length(?)"; empty: "select 1"
        QString expected;
    };
    const Case cases[]{
        {"server greeting",
         {2, 5, 5},
         false,
         false,
         {},
         u"Conexão EXTERNA (loja): tempo de conexão esgotado (2 s): "_s},
        {"reply", {5, 2, 5}, true, false, {}, u"Conexão EXTERNA (loja): tempo de leitura esgotado (2 s): "_s},
        // A new statement is prepared first, and the prepare's reply never comes.
        {"large request, new statement",
         {5, 2, 2},
         true,
         false,
         large,
         u"Conexão EXTERNA (loja): tempo de leitura esgotado (2 s): "_s},
        {"large request, prepared before",
         {5, 5, 2},
         true,
         true,
         large,
         u"Conexão EXTERNA (loja): tempo de escrita esgotado (2 s): "_s},
    };
    // Over TLS the client library's own buffering turns a stalled write into a wait for the
    // reply, which the read bound ends: the bounds are the socket's, so test them in plain text.
    link.setTls(TlsSettings{.mode = TlsMode::Disabled});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link.setTimeouts(c.timeouts);
        if (c.connected)
            link.open();
        if (c.preparedLarge)
            link.run("select length(?)", {Value{QByteArray{"small"}}});
        proxy.stall(true);

        QElapsedTimer waited;
        waited.start();
        const QString message = messageOf([&] {
            if (c.value.isEmpty())
                link.run("select 1", {});
            else
                link.run("select length(?)", {Value{c.value}});
        });
        // One timeout and no more: the client library retries nothing, and no request waits
        // for both its sending and a reply.
        EXPECT_GE(waited.elapsed(), 1900);
        EXPECT_LT(waited.elapsed(), 3500);
        EXPECT_TRUE(message.startsWith(c.expected)) << message.toStdString();

        // Lost: the next statement fails at once with the same message.
        waited.restart();
        EXPECT_EQ(messageOf([&] { link.run("select 1", {}); }), message);
        EXPECT_LT(waited.elapsed(), 1500) << "at once, not after another timeout";

        proxy.clear();
        link.open();
        ResultSet rows;
        link.run("select 2", {}, &rows);
        EXPECT_EQ(rows.rows.size(), 1);
        link.close();
    }
}

TEST_F(LinkFaultTest, ARefusedLinkNamesItselfAndIsTriedAgainOnlyWhenOpened)
{
    proxy.refuse(true);
    const QString refused = messageOf([&] { link.open(); });
    EXPECT_TRUE(refused.startsWith(u"Conexão EXTERNA (loja): Can't connect"_s)) << refused.toStdString();
    EXPECT_TRUE(link.isLost());
    proxy.refuse(false);
    EXPECT_EQ(messageOf([&] { link.run("select 1", {}); }), refused) << "no new attempt on demand";
    link.forgetLoss();
    link.run("select 1", {});
    EXPECT_TRUE(link.isOpen());
}
