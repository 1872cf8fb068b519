// A connection in a dry run: nothing that writes reaches the server, and the plan tells, row by
// row, what would have changed.
#include "data/ChangePlan.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/KeyedUpsert.h"
#include "data/Query.h"

#include "PlanText.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

class DryRunTest : public ::testing::Test
{
protected:
    DryRunTest()
    {
        db.exec(u"create table t (id int auto_increment primary key, nome varchar(10), flag char(1) default 'N', "
                "dia date) engine=InnoDB;"
                "insert into t (nome, flag, dia) values ('um', 'S', '2026-01-02'), ('dois', 'S', null), "
                "('tres', 'N', null)"_s);
        con.setServer(db.values());
        con.setDryRunPlan(&plan);
    }

    QStringList entries() const
    {
        QStringList out;
        for (const ChangePlan::Entry &e : plan.entries())
            out << test::changeText(e.change);
        return out;
    }

    test::TestDatabase db;
    Connection con{u"con"_s, {}};
    ChangePlan plan;
    Query q{con, u"query1"_s};
};

} // namespace

TEST_F(DryRunTest, StatementsThatWriteAreRecordedRowByRowNotSent)
{
    const QString before = db.dump();

    // An update reports, as the server would, only the rows it changes.
    q.setSql(u"update t set flag = \"S\", dia = :dia where id <= :id"_s);
    q.setParamText(u"dia"_s, u"2026-01-02"_s); // text for a date column: the server compares it as a date
    q.setParamInt(u"id"_s, 2);
    EXPECT_EQ(q.execute(), 1);

    // Inserts get stand-in keys past the highest one, counting up, so that the caller can go on.
    q.setSql(u"insert into t (nome, dia) values (:nome, :dia);"_s);
    q.setParamText(u"nome"_s, u"quatro"_s);
    q.setParamDate(u"dia"_s, QDate{2026, 3, 4});
    EXPECT_EQ(q.execute(), 1);
    EXPECT_EQ(q.lastInsertId(), 4);
    q.setSql(u"insert into t (id, nome) values (10, concat('d', 'ez'))"_s);
    q.execute();

    q.setSql(u"delete from t where flag = 'N'"_s);
    EXPECT_EQ(q.execute(), 1);

    // Transactions do nothing, so their rollback cannot undo what was never written either.
    {
        Transaction transaction{con};
        q.setSql(u"update t set nome = 'x' where id = 3"_s);
        q.execute();
    }

    EXPECT_EQ(entries(), (QStringList{
                             u"update t [id=2] dia:NULL>2026-01-02"_s,
                             u"insert t [id=4] nome:NULL>quatro dia:NULL>2026-03-04"_s,
                             u"insert t [id=10] id:NULL>10 nome:NULL>dez"_s,
                             u"delete t [id=3]"_s,
                             u"update t [id=3] nome:tres>x"_s,
                         }));
    EXPECT_EQ(db.dump(), before);

    // Reads go on as usual.
    Query read{con, u"read"_s, u"select count(*) as n from t"_s};
    read.open();
    EXPECT_EQ(read.asInteger(u"n"_s), 3);
}

TEST_F(DryRunTest, PostedRowsAreRecordedFromTheEditBuffer)
{
    const QString before = db.dump();
    Query target{con, u"target"_s, u"select * from t where nome = :nome"_s};

    // The keyed upsert updates a row found (only the columns that differ) and appends one not found.
    EXPECT_FALSE(keyedUpsert(target, {.keys = {{u"nome"_s, Value{u"tres"_s}}},
                                      .columns = {{u"nome"_s, Value{u"tres"_s}}, {u"flag"_s, Value{u"S"_s}}},
                                      .insertOnly = {}}));
    EXPECT_FALSE(keyedUpsert(target, {.keys = {{u"nome"_s, Value{u"dois"_s}}},
                                      .columns = {{u"flag"_s, Value{u"S"_s}}},
                                      .insertOnly = {}}));
    EXPECT_TRUE(keyedUpsert(target, {.keys = {{u"nome"_s, Value{u"cinco"_s}}},
                                     .columns = {{u"nome"_s, Value{u"cinco"_s}}},
                                     .insertOnly = {{u"flag"_s, Value{u"S"_s}}}}));
    EXPECT_EQ(target.lastInsertId(), 4);
    EXPECT_EQ(target.asInteger(u"id"_s), 4) << "the appended row carries its stand-in key";

    EXPECT_EQ(entries(), (QStringList{u"update t [id=3] flag:N>S"_s, u"insert t [id=4] nome:NULL>cinco flag:NULL>S"_s}))
        << "a row that keeps its values is no change";
    EXPECT_EQ(db.dump(), before);
}

TEST_F(DryRunTest, AStatementTheServerWouldRefuseFailsAsItWould)
{
    q.setSql(u"insert into t (nome, semcoluna) values ('a', 1)"_s);
    try {
        q.execute();
        FAIL() << "an unknown column must fail the dry run as it fails the real one";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"semcoluna"_s)) << e.message().toStdString();
    }
    q.setSql(u"update semtabela set a = 1"_s);
    EXPECT_THROW(q.execute(), DbError);
    EXPECT_TRUE(plan.entries().isEmpty());

    // A write whose rows cannot be told is kept whole, and counts as one row changed.
    q.setSql(u"insert into t (nome) select nome from t"_s);
    EXPECT_EQ(q.execute(), 1);
    ASSERT_EQ(plan.entries().size(), 1);
    EXPECT_EQ(plan.entries()[0].change.kind, RowChange::Kind::Statement);
    EXPECT_EQ(plan.entries()[0].change.table, u"t"_s);
    EXPECT_EQ(db.scalar(u"select count(*) from t"_s), u"3"_s);

    // Without the plan, the same connection writes again.
    con.setDryRunPlan(nullptr);
    q.setSql(u"update t set flag = 'S'"_s);
    EXPECT_EQ(q.execute(), 1);
    EXPECT_EQ(db.scalar(u"select count(*) from t where flag = 'S'"_s), u"3"_s);
}
