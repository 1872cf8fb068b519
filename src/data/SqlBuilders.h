#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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

/// A select (with `:name` parameters) that gives the least value of @p column among the rows of
/// @p select, NULL when it has none:
///
///     select min(<column>) as maisantigo from (<select>) as lista
QString oldestSelect(const QString &select, const QString &column);

/// The selects of a union at its top level, each as written up to its end: "a union b order by c"
/// gives "a" and "b", the order (or limit) of the whole union left out. A plain select (a union
/// in parentheses included) is its only one, whole.
QStringList unionSelects(const QString &select);

/// The rows of @p table among some keys, for selectForIds() and its twins to fill in the list:
///
///     select <columns> from <table> where <key> in (%1)
QString selectByKeys(const QString &columns, const QString &table, const QString &key);

/// The rows among some keys of @p table whose sync flag is still not "S" (a flag update left them
/// waiting), for selectForIds():
///
///     select <key> from <table> where <key> in (%1) and sincronizado <> 'S'
QString stillWaitingSelect(const QString &table, const QString &key);

/// @p select with @p filter in place of its own: the select up to its last where clause outside
/// parentheses, white space before it dropped, and then
///
///     <select up to its where>
///     where <filter>
///
/// Anything after the old filter (an order, a limit) goes with it. Nothing when the select has
/// no where clause of its own.
std::optional<QString> selectWithFilter(const QString &select, const QString &filter);

/// One page of a list read in the order of its unique integer key @p key (keyset paging): the
/// rows after the key bound to the parameter @p after. The list's text ends in its where clause;
/// for the key `oc_order.order_id`, @p after "apos" and pages of 250 rows:
///
///     <list>
///     and oc_order.order_id > :apos
///     order by oc_order.order_id
///     limit 250
///
/// A list that is a union (each select ending in its where clause, the whole perhaps in the key's
/// order) is paged select by select, so that an index can serve each, and the union's first rows
/// kept, in the order of the key's last part as the rows name it:
///
///     (<first select>
///     and produto.codigo > :apos
///     order by produto.codigo
///     limit 250)
///     union
///     (<second select>
///     and produto.codigo > :apos
///     order by produto.codigo
///     limit 250)
///     order by codigo
///     limit 250
QString keysetPage(const QString &list, const QString &key, int size, const QString &after);

} // namespace vitrana
