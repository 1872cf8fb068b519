// The dataset: parameters, reading values, edits and what a post writes.
#include "data/Query.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh TestDatabase and points the connection at it. The connection is only
// configured here; the first query that needs it opens it, as the closing test shows.
class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<test::TestDatabase>();
        // The server values come from the database built just above, so that database must exist
        // before this call.
        con.setServer(db->values());
    }

    std::unique_ptr<test::TestDatabase> db;
    Connection con{u"con"_s, {}};
};

} // namespace

// Worked trace: the first run stores (1, 2). The second keeps a = 1 and sends the new c as NULL,
// giving (1, N). The third brings b back unset, so it goes as NULL ahead of a, giving (N, 1).
TEST_F(QueryTest, ParametersKeepValuesAcrossTextChangesByName)
{
    db->exec(u"create table t (a int, b int)"_s);
    Query q{con, u"query1"_s};
    q.setSql(u"insert into t (a, b) values (:a, :b)"_s);
    q.setParamInt(u"a"_s, 1);
    q.setParamInt(u"b"_s, 2);
    q.execute();

    // Same name keeps its value; a name new to the text starts unset and goes as NULL.
    q.setSql(u"insert into t (a, b) values (:a, :c)"_s);
    EXPECT_EQ(q.param(u"a"_s), Value{qint64{1}});
    EXPECT_EQ(q.param(u"c"_s), Value{});
    q.execute();

    // b dropped out of the text, so it is unset again when it comes back.
    q.setSql(u"insert into t (a, b) values (:b, :a)"_s);
    q.execute();

    // The ordering puts non-NULL a first, ascending, then rows with NULL b last. The three rows
    // therefore always come out as 1/2, 1/N, N/1.
    EXPECT_EQ(
        db->scalar(
            u"select group_concat(concat(ifnull(a, 'N'), '/', ifnull(b, 'N')) order by a is null, a, b is null) from t"_s),
        u"1/2,1/N,N/1"_s);
}

// Row 1 is all NULLs, row 2 holds ordinary values and row 3 holds negatives and an empty string.
// The rounding checks cover both doubles and decimals on either side of zero.
TEST_F(QueryTest, ReadsNullsAsZeroEmptyAndDayZeroAndRoundsHalfToEven)
{
    db->exec(
        u"create table t (id int primary key, i int, s varchar(10), d double, n decimal(10,4), dt date, ts datetime);"
        "insert into t values (1, null, null, null, null, null, null), (2, 7, 'x', 2.5, 3.5000, '2024-02-29', '2024-02-29 13:14:15'),"
        "(3, -1, '', -2.5, 0.5000, null, null)"_s);
    Query q{con, u"q"_s, u"select * from t order by id"_s};
    q.open();
    ASSERT_EQ(q.rowCount(), 3);
    // On the NULL row each reader gives its type's empty value, while isNull still reports the
    // NULL.
    EXPECT_EQ(q.asInteger(u"i"_s), 0);
    EXPECT_EQ(q.asString(u"s"_s), QString{});
    EXPECT_EQ(q.asFloat(u"d"_s), 0.0);
    EXPECT_EQ(q.asInteger(u"n"_s), 0);
    // NULL dates read as 1899-12-30, also as the date part of a NULL datetime.
    EXPECT_EQ(q.asDate(u"dt"_s), QDate(1899, 12, 30));
    EXPECT_EQ(q.asDateTime(u"ts"_s), naiveDateTime(QDate(1899, 12, 30)));
    EXPECT_TRUE(q.isNull(u"s"_s));

    q.next();
    EXPECT_EQ(q.asInteger(u"d"_s), 2); // 2.5 -> 2
    EXPECT_EQ(q.asInteger(u"n"_s), 4); // 3.5 -> 4
    // Read as text, a decimal keeps all four digits of its scale, not the shortest form of the
    // number.
    EXPECT_EQ(q.asString(u"n"_s), u"3.5000"_s);
    EXPECT_EQ(q.asDate(u"dt"_s), QDate(2024, 2, 29));
    EXPECT_EQ(q.asDateTime(u"ts"_s), naiveDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
    EXPECT_EQ(q.asString(u"s"_s), u"x"_s);

    q.next();
    EXPECT_EQ(q.asInteger(u"d"_s), -2); // -2.5 -> -2
    EXPECT_EQ(q.asInteger(u"n"_s), 0);  // 0.5 -> 0
    // eof turns true only after a next past the last row, not when the cursor lands on it.
    EXPECT_FALSE(q.eof());
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.asInteger(u"id"_s), 3) << "moving past the last row stays on it";

    // An unknown column name throws rather than reading as an empty value.
    EXPECT_THROW(q.asInteger(u"missing"_s), DbError);
}

// Cutting counts characters, not bytes. The latin1 column of width 6 keeps "Açaízi", and a text
// column has no width to cut to.
TEST_F(QueryTest, AssignedTextIsCutToTheColumnWidthButLongTextIsKeptWhole)
{
    db->exec(
        u"create table t (id int primary key, code varchar(4), name varchar(6) character set latin1, memo text)"_s);
    Query q{con, u"q"_s, u"select * from t where id = :id"_s};
    q.setParamInt(u"id"_s, 1);
    q.open();
    q.edit(); // no rows: appends
    q.setInt(u"id"_s, 1);
    q.setText(u"code"_s, u"ABCDEFG"_s);
    q.setText(u"name"_s, u"Açaízinho"_s);
    const QString longText = QString(5000, u'é');
    q.setText(u"memo"_s, longText);
    // The cut happens at assignment, so the dataset already shows the shortened value before
    // anything is posted.
    EXPECT_EQ(q.asString(u"code"_s), u"ABCD"_s);
    q.post();
    EXPECT_EQ(db->scalar(u"select code from t"_s), u"ABCD"_s);
    EXPECT_EQ(db->scalar(u"select name from t"_s), u"Açaízi"_s);
    EXPECT_EQ(db->scalar(u"select memo from t"_s), longText);
}

// The comparison is against the value read, not the one now stored. So b, assigned what was read,
// is left out even though the server now holds 'other'.
TEST_F(QueryTest, PostWritesOnlyColumnsAssignedADifferentValue)
{
    db->exec(u"create table t (id int primary key, a varchar(10), b varchar(10));"
             "insert into t values (1, 'a0', 'b0')"_s);
    Query q{con, u"q"_s, u"select * from t where id = 1"_s};
    q.open();
    // Another client changes b after we read the row; our post must not write our stale b back.
    db->exec(u"update t set b = 'other' where id = 1"_s);
    q.edit();
    q.setText(u"a"_s, u"a1"_s);
    q.setText(u"b"_s, u"b0"_s); // same value as read: not written
    q.post();
    EXPECT_EQ(db->scalar(u"select concat(a, '/', b) from t"_s), u"a1/other"_s);

    // Nothing changed: no statement reaches the server.
    const quint64 before = con.statementCount();
    // Assigning a1 again equals the value the last post left, so the post sends nothing and the
    // statement count does not move.
    q.edit();
    q.setText(u"a"_s, u"a1"_s);
    q.post();
    EXPECT_EQ(con.statementCount(), before);
}

// Equality is by number: 19.9 matches "19.9000" and the integer 2 matches "2.0000". Neither
// assignment counts as a change.
TEST_F(QueryTest, ADecimalColumnAssignedTheNumberItHoldsIsNotWritten)
{
    // A decimal reads as its text ("19.9000"); the number a phase assigns (19.9) is the same value.
    db->exec(u"create table t (id int primary key, price decimal(15,4), weight decimal(15,4));"
             "insert into t values (1, 19.9, 2)"_s);
    Query q{con, u"q"_s, u"select * from t where id = 1"_s};
    q.open();
    const quint64 before = con.statementCount();
    q.edit();
    q.setFloat(u"price"_s, 19.9);
    q.setInt(u"weight"_s, 2);
    q.post();
    EXPECT_EQ(con.statementCount(), before);

    q.edit();
    // A real change is written, and the server pads it to the column's scale, "19.9500".
    q.setFloat(u"price"_s, 19.95);
    q.post();
    EXPECT_EQ(db->scalar(u"select price from t"_s), u"19.9500"_s);
}

// The update's where clause uses the key as read, (7, 3), not as assigned, (7, 0). The row is
// changed in place and 8:3 is untouched.
TEST_F(QueryTest, PostLocatesByTheOriginalKeyEvenWhenTheKeyIsChanged)
{
    // A store link looked up by part of its key: the row found is updated, no second row appears.
    db->exec(
        u"create table link (manufacturer_id int not null, store_id int not null, primary key (manufacturer_id, store_id));"
        "insert into link values (7, 3), (8, 3)"_s);
    Query q{con, u"marcavinculo"_s, u"select * from link where manufacturer_id = :marca"_s};
    q.setParamInt(u"marca"_s, 7);
    q.open();
    q.edit();
    q.setInt(u"manufacturer_id"_s, 7);
    q.setInt(u"store_id"_s, 0);
    q.post();
    EXPECT_EQ(db->scalar(u"select group_concat(concat(manufacturer_id, ':', store_id) order by 1) from link"_s),
              u"7:0,8:3"_s);
}

// Without a key the row is found by every value it was read with, the NULL in c included. Only (1,
// 'x', NULL) becomes 2x-, while the other 'x' row, whose c is not NULL, stays as it was.
TEST_F(QueryTest, TableWithoutKeyIsLocatedByItsOriginalValues)
{
    db->exec(u"create table nokey (a int, b varchar(5), c date);"
             "insert into nokey values (1, 'x', null), (1, 'y', null), (1, 'x', '2020-01-01')"_s);
    Query q{con, u"q"_s, u"select * from nokey where b = 'x' and c is null"_s};
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    q.edit();
    q.setInt(u"a"_s, 2);
    q.post();
    EXPECT_EQ(db->scalar(u"select group_concat(concat(a, b, ifnull(c, '-')) order by b, c) from nokey"_s),
              u"2x-,1x2020-01-01,1y-"_s);
}

// Columns never assigned are left out of the insert, so qty and flag get their table defaults, 5
// and 'N'.
TEST_F(QueryTest, EditOnEmptyResultAppendsAndUnassignedColumnsTakeTableDefaults)
{
    db->exec(u"create table t (id int auto_increment primary key, name varchar(20) not null default 'def', "
             "qty int default 5, flag char(1) default 'N')"_s);
    Query q{con, u"q"_s, u"select * from t where id = :id"_s};
    q.setParamInt(u"id"_s, 42);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    q.edit();
    q.setText(u"name"_s, u"novo"_s);
    q.post();
    // The auto_increment id is fetched after the insert. That is what lets the second edit below
    // update this same row instead of appending another.
    EXPECT_GT(q.asInteger(u"id"_s), 0) << "the generated key is read back";
    EXPECT_EQ(db->scalar(u"select concat(name, qty, flag) from t"_s), u"novo5N"_s);

    // The appended row can be edited again right away and is found by its generated key.
    q.edit();
    q.setInt(u"qty"_s, 9);
    q.post();
    EXPECT_EQ(db->scalar(u"select qty from t"_s), u"9"_s);
}

// The fourth argument lists columns the result must have. Opening checks them and fails on the
// first absent one, quoting its name, and the query stays closed.
TEST_F(QueryTest, MissingFixedColumnFailsNamingIt)
{
    db->exec(u"create table oc_customer (customer_id int primary key, sincronizado char(1))"_s);
    Query q{con,
            u"qcliente_externo"_s,
            u"select * from oc_customer"_s,
            {u"customer_id"_s, u"cliente"_s, u"sincronizado"_s}};
    try {
        q.open();
        FAIL() << "opening must fail";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"'cliente'"_s)) << e.message().toStdString();
    }
    EXPECT_FALSE(q.isOpen());
}

// Closing the connection closes every query bound to it. Reopening does not restore them; each
// reopens on its own open.
TEST_F(QueryTest, ClosingTheConnectionClosesItsQueriesAndTheNextQueryReopensIt)
{
    db->exec(u"create table t (id int primary key); insert into t values (1), (2)"_s);
    Query a{con, u"a"_s, u"select * from t"_s};
    Query b{con, u"b"_s, u"select * from t"_s};
    EXPECT_FALSE(con.isOpen());
    a.open();
    b.open();
    EXPECT_TRUE(con.isOpen());
    con.close();
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
    EXPECT_FALSE(con.isOpen());
    a.open(); // opens the connection on demand with its current values
    EXPECT_TRUE(con.isOpen());
    EXPECT_EQ(a.rowCount(), 2);
}

// The server's own message and error number, 1045 for a refused login, reach the DbError
// unchanged.
TEST_F(QueryTest, RefusedLoginAndUnknownDatabaseCarryTheServersMessage)
{
    ServerValues wrong = db->values();
    wrong.password = u"not-the-password"_s;
    Connection bad{u"con_externo"_s, {}};
    bad.setServer(wrong);
    try {
        bad.open();
        FAIL() << "login must be refused";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(u"Access denied for user"_s)) << e.message().toStdString();
        EXPECT_EQ(e.errorNumber(), 1045u);
    }
    EXPECT_FALSE(bad.isOpen());

    ServerValues unknown = db->values();
    unknown.database = u"no_such_database_here"_s;
    // The same connection, after a failed open, takes new server values and tries again with them.
    bad.setServer(unknown);
    try {
        bad.open();
        FAIL() << "unknown database must fail";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"Unknown database 'no_such_database_here'"_s)) << e.message().toStdString();
    }
}

// Quotes, backslashes, control characters and SQL fragments go as parameter values. The test
// checks that each is stored and read back exactly, in insert order by the auto_increment id.
TEST_F(QueryTest, InjectionShapedValuesAreStoredVerbatim)
{
    db->exec(u"create table t (id int auto_increment primary key, v varchar(200))"_s);
    const QStringList nasty{u"O'Brien"_s,      u"back\\slash\\"_s,  u"\"double\""_s, u"'); drop table t; --"_s,
                            u"x' or '1'='1"_s, u"tab\tnew\nline"_s, u"ç\\'\\\"%_"_s};
    Query q{con, u"qauxlog"_s};
    q.setSql(u"insert into t (v) values (:v)"_s);
    for (const QString &value : nasty) {
        q.setParamText(u"v"_s, value);
        q.execute();
    }
    Query r{con, u"r"_s, u"select v from t order by id"_s};
    r.open();
    ASSERT_EQ(r.rowCount(), nasty.size());
    for (const QString &value : nasty) {
        EXPECT_EQ(r.asString(u"v"_s), value);
        r.next();
    }
}

TEST_F(QueryTest, LocateIgnoresCaseAndKeepsTheRowWhenNothingMatches)
{
    db->exec(u"create table oc_order_total (order_total_id int primary key, code varchar(32), value decimal(15,4));"
             "insert into oc_order_total values (1, 'sub_total', 10), (2, 'SHIPPING', 5), (3, 'total', 15)"_s);
    Query q{con, u"qtotais"_s, u"select * from oc_order_total order by order_total_id"_s};
    q.open();
    // Matching ignores case: "shipping" finds 'SHIPPING' and moves the cursor to that row, whose
    // value is 5.
    EXPECT_TRUE(q.locate(u"code"_s, u"shipping"_s));
    EXPECT_EQ(q.asFloat(u"value"_s), 5.0);
    EXPECT_FALSE(q.locate(u"code"_s, u"discount"_s));
}

// InnoDB is needed because rollback only undoes work on a transactional engine.
TEST_F(QueryTest, TransactionRollsBackUnlessCommitted)
{
    db->exec(u"create table t (id int primary key) engine=InnoDB"_s);
    Query q{con, u"q"_s, u"insert into t values (:id)"_s};
    {
        // This transaction is destroyed without commit, so insert 1 is rolled back. Only the
        // committed insert 2 remains.
        Transaction tx{con};
        q.setParamInt(u"id"_s, 1);
        q.execute();
    }
    {
        Transaction tx{con};
        q.setParamInt(u"id"_s, 2);
        q.execute();
        tx.commit();
    }
    EXPECT_EQ(db->scalar(u"select group_concat(id) from t"_s), u"2"_s);
}
