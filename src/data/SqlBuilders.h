#pragma once

#include <QString>
#include <QStringList>

namespace vitrana {

// The statement texts the program writes from parts: one builder for each shape, with the text it
// emits written out above it, so that no caller pastes clauses together. The texts read here are
// read as sqlTokens() reads them; the statement parsers of the dry run are in SqlStatements.h.

/// A name as a statement writes it: in backquotes, a backquote in it doubled.
///
///     `name`        (quoteIdentifier("a`b") is `a``b`)
QString quoteIdentifier(const QString &name);

/// @p count placeholders, for a list of values:
///
///     ?,?,?
QString placeholders(qsizetype count);
/// @p rows rows of @p width placeholders each, for the values of a multi-row statement:
///
///     (?,?),(?,?)
QString placeholders(qsizetype rows, qsizetype width);

/// A select (with `:name` parameters) that counts the rows of @p select: its select list replaced
/// when it is a plain select,
///
///     select count(*) as total from <the select from its top-level "from" on>
///
/// else (a select with distinct, group by, having, limit or union at its top level, or no "from")
/// the select wrapped as a derived table:
///
///     select count(*) as total from (<select>) as lista
QString countingSelect(const QString &select);

/// The selects of a union at its top level, each as written up to its end: "a union b order by c"
/// gives "a" and "b", the order (or limit) of the whole union left out. A plain select (a union
/// in parentheses included) is its only one, whole.
QStringList unionSelects(const QString &select);

} // namespace vitrana
