// The keyset pager over a list of a throw-away table: the pages, the count and the statements.
#include "sync/run/KeysetPager.h"
#include "data/Connection.h"
#include "data/Query.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

class KeysetPagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<test::TestDatabase>();
        con.setServer(db->values());
        con.open();
    }

    /// Rows with keys -1 .. rows - 2 (one below zero: the first page starts below every key), all
    /// flagged "N" in group 1, and a row of group 2 between them that the list leaves out.
    void fill(int rows)
    {
        db->exec(u"drop table if exists t; create table t (id int primary key, flag char(1), grp int)"_s);
        for (int id = -1; id < rows - 1; ++id)
            db->exec(u"insert into t values (%1, 'N', 1)"_s.arg(id));
        db->exec(u"insert into t values (1000, 'N', 2)"_s);
    }

    std::unique_ptr<test::TestDatabase> db;
    Connection con{u"con"_s, {}};
    const QString listText = u"select id, flag from t where flag = 'N' and grp = :grp"_s;
};

} // namespace

TEST_F(KeysetPagerTest, ReadsEveryRowOnceInKeyOrderAndCountsOnlyAFullFirstPage)
{
    struct Case
    {
        int rows;
        int size;
        int pageStatements; // a page is read after every full one
    };
    for (const Case c : {Case{0, 3, 1}, Case{2, 3, 1}, Case{3, 3, 2}, Case{5, 3, 2}, Case{6, 3, 3}, Case{4, 1, 5}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, pages of " << c.size);
        fill(c.rows);
        Query list{con, u"lista"_s, listText};
        list.setParamInt(u"grp"_s, 1);
        QList<qint64> read;
        quint64 pageStatements = 0;
        int count = 0;
        {
            KeysetPager pages{list, u"t.id"_s, c.size};
            const quint64 before = con.statementCount();
            EXPECT_EQ(pages.openFirst(), c.rows > 0);
            pageStatements = con.statementCount() - before;
            const quint64 beforeCount = con.statementCount();
            count = pages.count();
            EXPECT_EQ(con.statementCount() - beforeCount, c.rows >= c.size ? 1u : 0u) << "counted by the server";
            const quint64 beforeNext = con.statementCount();
            do {
                read << pages.keys();
            } while (pages.openNext());
            pageStatements += con.statementCount() - beforeNext;
        }
        QList<qint64> expected;
        for (int id = -1; id < c.rows - 1; ++id)
            expected << id;
        EXPECT_EQ(read, expected);
        EXPECT_EQ(count, c.rows);
        EXPECT_EQ(pageStatements, quint64(c.pageStatements));
        EXPECT_EQ(list.sql(), listText) << "the list gets its own text back";
        EXPECT_EQ(list.param(u"grp"_s), Value{qint64{1}});
    }
}

TEST_F(KeysetPagerTest, RowsLeavingTheListMeanwhileShiftNothing)
{
    fill(7); // keys -1 .. 5
    Query list{con, u"lista"_s, listText};
    list.setParamInt(u"grp"_s, 1);
    KeysetPager pages{list, u"t.id"_s, 3};
    ASSERT_TRUE(pages.openFirst());
    QList<qint64> read = pages.keys();
    // As an import flags what it took, and a row further on leaves the list before its page.
    db->exec(u"update t set flag = 'S' where id <= 1 or id = 3"_s);
    while (pages.openNext())
        read << pages.keys();
    EXPECT_EQ(read, (QList<qint64>{-1, 0, 1, 2, 4, 5}));
}
