// Reading the shape of the statements the program writes, for the dry run and the pending counts.
#include "data/SqlStatements.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// Each piece is shown as text@firstParam+paramCount, joined by " ; ". This lets one comparison
// check both the text and the ? numbering of every piece.
QString pieces(const QList<SqlPiece> &list)
{
    QStringList out;
    for (const SqlPiece &p : list)
        out << u"%1@%2+%3"_s.arg(QString::fromUtf8(p.text)).arg(p.firstParam).arg(p.paramCount);
    return out.join(u" ; "_s);
}

} // namespace

TEST(SqlStatements, StatementKinds)
{
    // The first word after any leading blanks and comments decides the kind. select, show and a
    // parenthesized select are reads, and replace counts as an insert. "--select 1" is Other
    // because "--" before a letter opens no comment, so no known word comes first. An empty text
    // is Other too.
    const std::pair<const char *, StatementKind> cases[] = {
        {"select * from marca", StatementKind::Read},
        {"  -- comment\n SELECT 1", StatementKind::Read},
        // "--" and any white space or control character open a comment, as MySQL reads it: a
        // carriage return of a Windows line end too.
        {"--\r\nupdate t set a = 1", StatementKind::Update},
        {"--\x01 select\ndelete from t", StatementKind::Delete},
        {"--select 1", StatementKind::Other},
        {"(select 1) union (select 2)", StatementKind::Read},
        {"show tables", StatementKind::Read},
        {"insert into log_monitor(data)values(current_date)", StatementKind::Insert},
        {"REPLACE INTO t (a) VALUES (?)", StatementKind::Insert},
        {"/* x */ update produto set sincronizado = \"S\"", StatementKind::Update},
        {"delete from log_monitor", StatementKind::Delete},
        {"START TRANSACTION", StatementKind::Other},
        {"", StatementKind::Other},
    };
    for (const auto &[sql, kind] : cases)
        EXPECT_EQ(statementKind(sql), kind) << sql;
}

TEST(SqlStatements, UpdatesTheProgramWrites)
{
    // Literals holding commas, "where" and parentheses, a function call with a comma, the
    // statement Query::post writes, and a trailing semicolon.
    const auto update = parseUpdate("update cliente set id_internet = ?, fone1 = ?, nome = \"a, b where (\", "
                                    "codigo = greatest(?, 1) where cpf = ? and opcao = \"CLIENTE\";");
    // ASSERT stops the test when parsing fails, since the lines after it dereference update.
    ASSERT_TRUE(update);
    EXPECT_EQ(update->table, "cliente");
    EXPECT_EQ(update->columns, (QList<QString>{u"id_internet"_s, u"fone1"_s, u"nome"_s, u"codigo"_s}));
    // firstParam counts the ? before the piece in the whole statement. The two plain values are ?0
    // and ?1, so the literal holding no ? is @2+0 and greatest(?, 1) is @2+1. The comma and
    // parenthesis inside the literal and the call split nothing.
    EXPECT_EQ(pieces(update->values), u"?@0+1 ; ?@1+1 ; \"a, b where (\"@2+0 ; greatest(?, 1)@2+1"_s);
    // The tail starts at where, holds ?3, and has lost the trailing semicolon.
    EXPECT_EQ(pieces({update->tail}), u"where cpf = ? and opcao = \"CLIENTE\"@3+1"_s);

    const auto posted = parseUpdate("UPDATE `db`.`oc_product` SET `status` = ?, `viewed` = ? WHERE `product_id` = ?");
    ASSERT_TRUE(posted);
    // The table keeps its qualified, quoted text, and plainName reduces it to the bare name.
    EXPECT_EQ(plainName(posted->table), u"oc_product"_s);
    EXPECT_EQ(posted->columns, (QList<QString>{u"status"_s, u"viewed"_s}));
    // The two ? of the set list come first, so the tail's ? is index 2.
    EXPECT_EQ(pieces({posted->tail}), u"WHERE `product_id` = ?@2+1"_s);

    const auto everyRow = parseUpdate("update pedido set sincronizado = 1");
    ASSERT_TRUE(everyRow);
    // With no where, the tail is empty and the update reaches every row.
    EXPECT_TRUE(everyRow->tail.text.isEmpty());

    // Beyond what a dry run can tell row by row.
    EXPECT_FALSE(parseUpdate("update a, b set a.x = b.x where a.id = b.id"));
    // Multi-table and join updates give no result, so callers must handle an empty optional.
    EXPECT_FALSE(parseUpdate("update t join u on t.id = u.id set t.x = 1"));
}

TEST(SqlStatements, InsertsAndDeletesTheProgramWrites)
{
    const auto log = parseInsert("insert into log_monitor(data, hora, monitor, descricao)values(current_date, "
                                 "current_time, \"VITRANA\", ?)");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->table, "log_monitor");
    EXPECT_EQ(log->columns, (QList<QString>{u"data"_s, u"hora"_s, u"monitor"_s, u"descricao"_s}));
    ASSERT_EQ(log->rows.size(), 1);
    // All four values share firstParam 0, because the only ? is the last value.
    EXPECT_EQ(pieces(log->rows[0]), u"current_date@0+0 ; current_time@0+0 ; \"VITRANA\"@0+0 ; ?@0+1"_s);

    const auto rows = parseInsert("INSERT INTO `oc_product_to_store` (`product_id`,`store_id`) VALUES (?,?), "
                                  "(?, concat(?, ','));");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->columns, (QList<QString>{u"product_id"_s, u"store_id"_s}));
    ASSERT_EQ(rows->rows.size(), 2);
    // Numbering runs across rows: the first row uses ?0 and ?1, so the second starts at 2. The
    // comma inside the ',' literal does not split concat.
    EXPECT_EQ(pieces(rows->rows[1]), u"?@2+1 ; concat(?, ',')@3+1"_s);

    EXPECT_FALSE(parseInsert("insert into t values (1, 2)")) << "no column list";
    EXPECT_FALSE(parseInsert("insert into t (a) select a from u"));
    // An insert with an update clause is refused, like the insert from a select above it.
    EXPECT_FALSE(parseInsert("insert into t (a) values (?) on duplicate key update a = a + 1"));
    EXPECT_FALSE(parseInsert("insert into t (a, b) values (?)")) << "values do not match the columns";

    const auto all = parseDelete("delete from log_monitor");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->tail.text.isEmpty());
    const auto some = parseDelete("delete from BAIRRO where NOME = ?");
    ASSERT_TRUE(some);
    // A delete's tail starts at where, and its ? is the statement's first, so it is @0.
    EXPECT_EQ(pieces({some->tail}), u"where NOME = ?@0+1"_s);

    // The bare name comes back for insert ignore with a schema and backticks, and for truncate
    // table too.
    EXPECT_EQ(writtenTable("insert ignore into `x`.`BAIRRO`(a) values (1)"), u"BAIRRO"_s);
    EXPECT_EQ(writtenTable("update oc_order set a = 1"), u"oc_order"_s);
    EXPECT_EQ(writtenTable("truncate table log_monitor"), u"log_monitor"_s);
}
