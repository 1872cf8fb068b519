#pragma once

#include "data/KeyedUpsert.h"

#include <QString>
#include <QStringList>

namespace vitrana {

// The literal operator alone: a header brings no whole namespace into its includers.
using Qt::Literals::StringLiterals::operator""_s;

class Connection;
class Query;

/// The sync flag of one table, set to "S" only while the row still holds what the run read of it.
///
/// The list a phase reads carries a version of each row: a digest that the server computes over
/// the columns the run reads. The flag update computes the same digest over the row as it stands
/// then and flags the row only when both agree, so a change made in between (by the ERP operator,
/// the shop or its customer) leaves "N" for the next run. The server digests the row twice rather
/// than comparing values sent back by us, so zero dates, decimals and case-insensitive collations
/// neither hide a change nor invent one.
class SentFlag
{
public:
    /// @param table the table flagged
    /// @param keys its key columns, also the names of the update's key parameters
    /// @param columns the columns the run reads from a row
    /// @param expressions further SQL over the row (what the run reads of other tables), with %1
    ///        standing for the table's name or alias
    SentFlag(QString table, QStringList keys, QStringList columns, QStringList expressions = {});

    QString table() const { return m_table; }
    /// The key columns, which are also the names of the update's key parameters.
    const QStringList &keys() const { return m_keys; }

    /// The version as an item of the list's select, "<digest> as <name>", where the list names the
    /// table @p qualifier.
    QString versionColumn(const QString &name, const QString &qualifier) const;
    /// The version of a row of the table, where a statement names it @p qualifier.
    QString version(const QString &qualifier) const;

    /// The guarded update: parameters are the keys and `versao`.
    QString updateSql() const;

    /// Flags the row with these keys if it still has @p version; false when it changed (or is
    /// gone). Runs through @p statement, whose text it replaces. Throws what the database throws.
    bool mark(Query &statement, const QList<Assignment> &keys, const Value &version) const;
    /// The same for the current row of @p list: its key columns and its version column @p name.
    bool markRow(Query &statement, const Query &list, const QString &name = u"versao"_s) const;
    /// Whether the row with these keys is flagged already and still has @p version: a statement
    /// that flagged it and then failed may have kept its change (a table without transactions).
    /// Runs through @p statement, whose text it replaces. Throws what the database throws.
    bool isMarked(Query &statement, const QList<Assignment> &keys, const Value &version) const;
    /// The same for many rows in one statement: each entry holds a row's key values, in the order
    /// of the keys, followed by its version. Entries whose version is NULL (no row was read) are
    /// left out. Returns the number of rows flagged. Throws what the database throws.
    qint64 markMany(Connection &connection, const QList<QList<Value>> &rows) const;

private:
    /// The row with the keys' parameters that still has the version `:versao`.
    QString rowWhere() const;

    QString m_table;
    QStringList m_keys;
    QStringList m_columns;
    QStringList m_expressions;
};

// The flags the run writes, with what each phase reads of the row.
const SentFlag &marcaSent();
const SentFlag &unidadeSent();
const SentFlag &grupoSent();
const SentFlag &subgrupoSent();
const SentFlag &produtoSent();
/// The product's price in the configured table (keys `tabela`, `produto`).
const SentFlag &precoSent();
/// A shop customer, with its address rows.
const SentFlag &customerSent();
/// A shop order. Its `date_modified` stands for the totals, items and history, which the shop
/// rewrites together with it whenever the order is edited.
const SentFlag &orderSent();

} // namespace vitrana
