#pragma once

#include <QList>
#include <QString>

namespace vitrana {

class Connection;

/// The database a column lies in.
enum class IndexSide { Erp, Shop };

/// A column that runs find rows by and that wants an index beginning with it: a sync flag, which
/// every run reads to find what changed, or a column a row imported or sent is looked up by.
/// Neither schema is ours, so the program only names what is missing; db/erp-indexes.sql and
/// db/shop-indexes.sql hold the same statements.
struct ExpectedIndex
{
    IndexSide side;
    QString table; ///< as the program's statements write it
    QString column;
    /// The index's own name and column list, which may hold more than the column.
    QString name;
    QString columns;
    /// A flag read by every run (true), or a lookup made for each row imported or sent.
    bool flag;
    /// The column that must come second in the index, for a list that reads a range of it; empty
    /// when any index that begins with the column serves.
    QString second{};

    /// "CREATE INDEX <name> ON <table> (<columns>)".
    QString statement() const;
    friend bool operator==(const ExpectedIndex &, const ExpectedIndex &) = default;
};

/// Every expected index of @p side, in the order the files list them.
QList<ExpectedIndex> expectedIndexes(IndexSide side);

/// The expected indexes of @p side whose column the database on @p connection holds but begins
/// no index with (the first column of an index is the only one a lookup by it can use), or, for
/// one with a second column, begins no index with both in that order. A table
/// or column the database lacks is no concern of this check. One statement, on
/// information_schema; throws DbError.
QList<ExpectedIndex> missingIndexes(Connection &connection, IndexSide side);

/// The warning that names @p index as missing, with the statement that adds it.
QString missingIndexWarning(const ExpectedIndex &index);

/// The one line that says how many expected indexes each database lacks (@p erp, @p shop) and
/// where the list and the statements are; empty when none is missing.
QString missingIndexesLine(qsizetype erp, qsizetype shop);

} // namespace vitrana
