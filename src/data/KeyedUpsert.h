#pragma once

#include "data/Value.h"

#include <QList>
#include <QString>

namespace vitrana {

class Query;

/// One column or parameter and the value it gets.
struct Assignment
{
    QString name;
    Value value;
};

// Short builders for the columns and keys a statement binds.
Assignment integer(const QString &name, qint64 value);
Assignment number(const QString &name, double value);
Assignment text(const QString &name, const QString &value);
Assignment date(const QString &name, const QDate &value);
Assignment dateTime(const QString &name, const QDateTime &value);

/// What a phase writes for one shop row: the lookup parameters of its target query, the columns
/// assigned on insert and update, and the columns assigned only when the row is new. Kept apart
/// from how it is sent, so that batching can change the sending alone.
struct RowWrite
{
    QList<Assignment> keys{};
    QList<Assignment> columns{};
    QList<Assignment> insertOnly{};
};

/// The keyed upsert: close the target, set its key parameters, open it, edit the first row found
/// (or append one when none is), assign the columns, post. Returns true when a row was appended.
bool keyedUpsert(Query &target, const RowWrite &row);

/// The second half of the keyed upsert, for a target already opened on its key: edit the first
/// row (or append one when there is none), assign the columns, post. Returns true when appended.
bool upsertOpenRow(Query &target, const RowWrite &row);

} // namespace vitrana
