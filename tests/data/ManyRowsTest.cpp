// Statements of many rows: array execution (MariaDB) and the multi-row text MySQL servers get
// must store exactly what the same rows sent one by one store.
#include "data/ManyRows.h"
#include "data/BatchUpsert.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Query.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

const QString table = u"create table %1 (id int auto_increment primary key, i bigint, d double, m decimal(12,4), "
                      "t varchar(40), b blob, day date, stamp datetime, clock time) default charset=utf8mb4"_s;

/// Rows of every kind of value, NULLs and edge values included, in all columns.
QList<QList<Value>> mixedRows()
{
    const QDateTime stamp = naiveDateTime(QDate{2026, 12, 13}, QTime{23, 59, 58});
    return {
        {Value{qint64{1}}, Value{1.5}, Value{2.25}, Value{u"plain"_s}, Value{QByteArray{"\x00\x01\xff", 3}},
         Value{QDate{2026, 1, 31}}, Value{stamp}, Value{QTime{8, 30, 0}}},
        {Value{}, Value{}, Value{}, Value{}, Value{}, Value{}, Value{}, Value{}},
        {Value{qint64{-9223372036854775807LL}}, Value{-0.001}, Value{-99999999.9999}, Value{u""_s}, Value{QByteArray{}},
         Value{QDate{}}, Value{QDateTime{}}, Value{QTime{}}},
        {Value{qint64{42}}, Value{}, Value{7.0}, Value{u"Pão de Açúcar 🍞 \u00a0'\"\\"_s}, Value{},
         Value{QDate{1999, 12, 31}}, Value{}, Value{QTime{0, 0, 1}}},
        {Value{}, Value{3.0}, Value{}, Value{u"x"_s.repeated(40)}, Value{QByteArray(300, 'z')}, Value{},
         Value{naiveDateTime(QDate{2000, 2, 29})}, Value{}},
    };
}

/// Every column but the number, as the server stores it, in the order of the rows' numbers.
QStringList stored(const test::TestDatabase &db, const QString &name)
{
    return db.rows(u"select quote(i), quote(d), quote(m), quote(t), hex(b), quote(day), quote(stamp), "
                   "quote(clock) from %1 order by id"_s.arg(name));
}

const QString insertHead = u"insert into %1 (i, d, m, t, b, day, stamp, clock) values "_s;

class ManyRowsTest : public ::testing::TestWithParam<bool>
{
protected:
    ManyRowsTest()
    {
        db.exec(table.arg(u"one"_s));
        db.exec(table.arg(u"many"_s));
        con.setServer(db.values());
        con.setPortable(GetParam());
    }

    /// The reference: each row in its own statement.
    void insertOneByOne(const QList<QList<Value>> &rows)
    {
        for (const QList<Value> &row : rows)
            con.run((insertHead.arg(u"one"_s) + u"(?, ?, ?, ?, ?, ?, ?, ?)"_s).toUtf8(), row);
    }

    test::TestDatabase db;
    Connection con{u"con_externo"_s, {}};
};

} // namespace

TEST_P(ManyRowsTest, StoresWhatTheRowsSentOneByOneStore)
{
    const QList<QList<Value>> rows = mixedRows();
    insertOneByOne(rows);
    const quint64 before = con.statementCount();
    sendManyRows(con, insertHead.arg(u"many"_s), {}, rows);
    EXPECT_EQ(con.statementCount() - before, GetParam() ? 2u : 1u) << "multi-row pieces of 4 and 1 rows, or one array";
    EXPECT_EQ(stored(db, u"many"_s), stored(db, u"one"_s));

    // Again, through the statements kept from the first time, and the one-row text in between.
    insertOneByOne(rows);
    sendManyRows(con, insertHead.arg(u"many"_s), {}, rows);
    EXPECT_EQ(stored(db, u"many"_s), stored(db, u"one"_s));
}

TEST_P(ManyRowsTest, NumbersNewRowsAsTheRowsSentOneByOneAre)
{
    const QList<QList<Value>> rows = mixedRows();
    for (int round = 0; round < 3; ++round) {
        insertOneByOne(rows);
        sendManyRows(con, insertHead.arg(u"many"_s), {}, rows, RowNumbers::Numbered);
    }
    const QString numbers = u"select group_concat(id order by id) from %1"_s;
    EXPECT_EQ(db.scalar(numbers.arg(u"many"_s)), db.scalar(numbers.arg(u"one"_s)));
    EXPECT_EQ(db.scalar(u"select auto_increment from information_schema.tables where table_schema = database() "
                        "and table_name = 'many'"_s),
              u"16"_s);
}

TEST_P(ManyRowsTest, KeepsEachRequestWithinTheBudget)
{
    QList<QList<Value>> rows;
    for (int i = 0; i < 11; ++i)
        rows << QList<Value>{Value{qint64{i}}, Value{},
                             Value{},          Value{QString::number(i).rightJustified(2, u'0').repeated(15)},
                             Value{},          Value{},
                             Value{},          Value{}};
    insertOneByOne(rows);
    // Every row counts alike; three rows fit the budget, four do not.
    const qsizetype row = wireBytes(rows.last());
    const quint64 before = con.statementCount();
    sendManyRows(con, insertHead.arg(u"many"_s), {}, rows, RowNumbers::Given, 3 * row + row / 2);
    // Four requests of 3, 3, 3 and 2 rows; multi-row text splits each into pieces of powers of two.
    EXPECT_EQ(con.statementCount() - before, GetParam() ? 7u : 4u);
    EXPECT_EQ(stored(db, u"many"_s), stored(db, u"one"_s));
}

TEST_P(ManyRowsTest, UpdatesStoredRowsOnDuplicateKey)
{
    db.exec(u"insert into many (id, i, t) values (1, 10, 'one'), (2, 20, 'two'), (3, 30, 'three')"_s);
    const QList<QList<Value>> rows{{Value{qint64{3}}, Value{qint64{33}}, Value{u"três"_s}},
                                   {Value{qint64{1}}, Value{qint64{11}}, Value{}}};
    sendManyRows(con, u"insert into many (id, i, t) values "_s,
                 u" on duplicate key update i = values(i), t = values(t)"_s, rows);
    EXPECT_EQ(db.rows(u"select id, i, quote(t) from many order by id"_s),
              (QStringList{u"1|11|NULL"_s, u"2|20|'two'"_s, u"3|33|'três'"_s}));
}

TEST_P(ManyRowsTest, AFailingRowFailsTheStatementAndLeavesTheLinkUsable)
{
    db.exec(u"insert into many (id, i) values (2, 20)"_s);
    const QList<QList<Value>> rows{{Value{qint64{1}}, Value{qint64{1}}},
                                   {Value{qint64{2}}, Value{qint64{2}}},
                                   {Value{qint64{3}}, Value{qint64{3}}}};
    try {
        sendManyRows(con, u"insert into many (id, i) values "_s, {}, rows);
        FAIL() << "a duplicate key must fail the statement";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(u"Duplicate entry"_s)) << error.message().toStdString();
    }
    EXPECT_FALSE(con.isLost());
    sendManyRows(con, u"insert into many (id, i) values "_s, {}, {{Value{qint64{4}}, Value{qint64{4}}}});
    EXPECT_EQ(db.scalar(u"select count(*) from many where id = 4"_s), u"1"_s);
}

INSTANTIATE_TEST_SUITE_P(Paths, ManyRowsTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Portable" : "ArrayExecution"; });

TEST(ArrayExecution, IsLeftToTheCallerWhereTheServerCannotTakeIt)
{
    test::TestDatabase db;
    db.exec(u"create table t (a bigint, b varchar(10))"_s);
    Connection con{u"con"_s, {}};
    con.setServer(db.values());
    const QByteArray sql = "insert into t (a, b) values (?, ?)";
    const QList<QList<Value>> rows{{Value{qint64{1}}, Value{u"um"_s}}, {Value{}, Value{u"dois"_s}}};

    ASSERT_TRUE(con.runArray(sql, rows).has_value()) << "the test server is MariaDB";
    EXPECT_EQ(con.runArray(sql, rows)->affectedRows, 2);
    const quint64 sent = con.statementCount();
    // A value of another kind in a column: the server takes one type per parameter.
    EXPECT_FALSE(con.runArray(sql, {{Value{qint64{1}}, Value{u"um"_s}}, {Value{u"2"_s}, Value{u"dois"_s}}}));
    EXPECT_FALSE(con.runArray(sql, {}));
    con.setPortable(true);
    EXPECT_FALSE(con.runArray(sql, rows));
    EXPECT_EQ(con.statementCount(), sent) << "nothing was sent";
    EXPECT_EQ(db.scalar(u"select count(*) from t"_s), u"4"_s);
}

// The chunked upsert and a query's post find a row again with the same update: by its key, or,
// in a table without one, as the first row that still holds every value read, NULLs included.
TEST(UpdateOfReadRow, ChunkedUpsertAndQueryPostChangeTheSameRow)
{
    test::TestDatabase db;
    const QString table = u"create table %1 (a bigint, b varchar(10), c bigint)"_s;
    const QString rows = u"insert into %1 values (1, null, 5), (1, null, 5), (2, 'x', null)"_s;
    for (const QString &name : {u"posted"_s, u"chunked"_s}) {
        db.exec(table.arg(name));
        db.exec(rows.arg(name));
    }
    Connection con{u"con"_s, {}};
    con.setServer(db.values());

    Query query{con, u"posted"_s, u"select a, b, c from posted where a = :a"_s};
    query.setParamInt(u"a"_s, 1);
    query.open();
    query.edit();
    query.setText(u"b"_s, u"novo"_s);
    query.post();

    BatchUpsert chunked{con, u"chunked"_s, {{u"a"_s, u"a"_s}}, u"a"_s};
    chunked.prefetch({1});
    ASSERT_TRUE(chunked.update(
        RowWrite{.keys = {Assignment{u"a"_s, Value{qint64{1}}}}, .columns = {Assignment{u"b"_s, Value{u"novo"_s}}}}));
    chunked.flush();

    const QString dump = u"select a, quote(b), quote(c) from %1 order by a, b"_s;
    EXPECT_EQ(db.rows(dump.arg(u"posted"_s)), (QStringList{u"1|NULL|'5'"_s, u"1|'novo'|'5'"_s, u"2|'x'|NULL"_s}));
    EXPECT_EQ(db.rows(dump.arg(u"chunked"_s)), db.rows(dump.arg(u"posted"_s)));
}
