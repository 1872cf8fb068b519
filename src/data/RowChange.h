#pragma once

#include "data/KeyedUpsert.h"
#include "data/Value.h"

#include <QList>
#include <QString>

namespace vitrana {

class Connection;

/// One column of a row written: its value before and after the write. A new row has nothing
/// before (NULL), a deleted row nothing after.
struct ColumnChange
{
    QString column;
    Value before;
    Value after;
};

/// What a write does to one row (or, in a dry run, would do).
struct RowChange
{
    enum class Kind {
        Insert,
        Update,
        Delete,
        /// A statement whose rows could not be told apart; `statement` holds its text.
        Statement,
    };

    Kind kind{Kind::Update};
    QString table;
    /// What finds the row: its primary key, or the lookup values of the query that read it.
    QList<Assignment> key;
    /// The columns whose value changes; empty for an update that found nothing to change.
    QList<ColumnChange> columns;
    QString statement;
};

/// Told of every row a query posts on a connection (see Connection::setObserver), changed or not.
class WriteObserver
{
public:
    virtual ~WriteObserver() = default;
    virtual void rowPosted(const Connection &connection, const RowChange &change) = 0;
};

} // namespace vitrana
