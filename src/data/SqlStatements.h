#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vitrana {

// The shape of a statement, as far as a dry run and the pending counts need it. Only the simple
// forms the program itself writes are understood (one table, a column list, plain VALUES); for
// anything else the parsers return nothing and the caller falls back to treating the statement
// as a whole. Texts are the ones sent to the server: parameters are `?` placeholders.

enum class StatementKind { Read, Insert, Update, Delete, Other };

/// What a statement does, from its first word: selects (and show, describe, explain, with) read;
/// insert and replace insert; everything else writes or changes the session somehow.
StatementKind statementKind(const QByteArray &sql);

/// A piece of a statement (an expression or a clause) with the placeholders it holds: the first
/// one's position among all the statement's placeholders, and how many.
struct SqlPiece
{
    QByteArray text;
    int firstParam{0};
    int paramCount{0};
};

/// "update T set c1 = e1, ... [where ...]".
struct UpdateShape
{
    QByteArray table;       ///< as written (quotes and database kept)
    QList<QString> columns; ///< plain names, without quotes or table
    QList<SqlPiece> values; ///< one expression per column
    SqlPiece tail;          ///< "where ..." and what follows, or empty
};
std::optional<UpdateShape> parseUpdate(const QByteArray &sql);

/// "insert|replace [ignore] into T (c1, ...) values (e1, ...)[, (...)]".
struct InsertShape
{
    QByteArray table;
    QList<QString> columns;
    QList<QList<SqlPiece>> rows; ///< one list of expressions per row inserted
};
std::optional<InsertShape> parseInsert(const QByteArray &sql);

/// "delete from T [where ...]".
struct DeleteShape
{
    QByteArray table;
    SqlPiece tail;
};
std::optional<DeleteShape> parseDelete(const QByteArray &sql);

/// The table a statement writes, as far as its first words tell (empty when they do not).
QString writtenTable(const QByteArray &sql);

/// A table name as written, without quotes and database: "`db`.`t`" is "t".
QString plainName(const QByteArray &name);

} // namespace vitrana
