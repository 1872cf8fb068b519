// Finding :name parameters in SQL text, never inside literals or comments.
#include "data/SqlParams.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

TEST(SqlParams, FindsNamesOutsideLiteralsAndComments)
{
    struct Case
    {
        const char *sql;
        const char *text;
        QStringList placeholders;
    };
    const Case cases[] = {
        {"select * from t where a = :a and b = :B", "select * from t where a = ? and b = ?", {u"a"_s, u"b"_s}},
        {"update t set x = :v where id = :id or id = :v",
         "update t set x = ? where id = ? or id = ?",
         {u"v"_s, u"id"_s, u"v"_s}},
        {"select ':a', \":b\", `:c` from t where d = :d", "select ':a', \":b\", `:c` from t where d = ?", {u"d"_s}},
        {"select 'it''s :a', 'back\\':b' from t", "select 'it''s :a', 'back\\':b' from t", {}},
        {"select 1 -- :a\n, :b /* :c */ # :d\n", "select 1 -- :a\n, ? /* :c */ # :d\n", {u"b"_s}},
        {"set @x:=1, @y = 2::int", "set @x:=1, @y = 2::int", {}},
        // "--" opens a comment before white space or a control character (MySQL's rule), not
        // before a letter, nor before a space of Unicode's that MySQL does not take for one.
        {"select :a --\r:b\n, :c", "select ? --\r:b\n, ?", {u"a"_s, u"c"_s}},
        {"select 1 --\x01:b\n, :c", "select 1 --\x01:b\n, ?", {u"c"_s}},
        {"select 1 --:b", "select 1 --?", {u"b"_s}},
        {"select 1 --\u00a0:b", "select 1 --\u00a0?", {u"b"_s}},
        {"select '10:30' as t, :x1_y", "select '10:30' as t, ?", {u"x1_y"_s}},
        {"update oc_order set order_status_id = :situacao  where order_id = :id",
         "update oc_order set order_status_id = ?  where order_id = ?",
         {u"situacao"_s, u"id"_s}},
    };
    for (const Case &c : cases) {
        const ParsedSql parsed = parseSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.text, QByteArray{c.text}) << c.sql;
        EXPECT_EQ(parsed.placeholders, c.placeholders) << c.sql;
    }
}

TEST(SqlParams, DistinctNamesInFirstOrder)
{
    const ParsedSql parsed = parseSql(u"insert into t values(:b, :a, :b)"_s);
    EXPECT_EQ(parsed.names, (QStringList{u"b"_s, u"a"_s}));
}
