#pragma once

#include <QString>

namespace vitrana {

class Connection;
class Query;

/// The widths of the ERP's text columns, read from its server once per process and database. The
/// ERP schema is not ours and its widths vary between installations; a server in strict mode
/// refuses a text longer than its column, so every text bound for an ERP column is cut to fit,
/// and a lookup key is cut the same way as the value stored under it, so that a lookup finds what
/// an earlier run stored.
class ErpTextWidths
{
public:
    /// @p text folded for the ERP (erpText) and cut to the width of @p column of @p table in the
    /// database @p erp is set to; whole when that column has no width (not a text column, or not
    /// there). The first call for a database in this process reads the widths. Throws DbError.
    static QString fit(Connection &erp, const QString &table, const QString &column, const QString &text);
};

/// Binds shop text to a parameter bound for a Latin-1 ERP column: characters the column cannot
/// hold are folded (erpText), so that shop text never makes the ERP refuse a row.
void setErpText(Query &statement, const QString &name, const QString &value);
/// The same for a parameter named after its column @p column of ERP table @p table, also cut to
/// the column's width (ErpTextWidths::fit). Throws DbError when the widths cannot be read.
void setErpText(Query &statement, const QString &table, const QString &column, const QString &value);

} // namespace vitrana
