// The keyed upsert: find the row by its key, edit it or append one, assign the columns, post.
// Talks to the target query's server; the row-by-row catalogue upload uses it on the shop server (con_externo).
#include "data/KeyedUpsert.h"

#include "data/Query.h"

namespace vitrana {

Assignment integer(const QString &name, qint64 value)
{
    return {name, Value{value}};
}

Assignment number(const QString &name, double value)
{
    return {name, Value{value}};
}

Assignment text(const QString &name, const QString &value)
{
    return {name, Value{value}};
}

Assignment date(const QString &name, const QDate &value)
{
    return {name, Value{value}};
}

Assignment dateTime(const QString &name, const QDateTime &value)
{
    return {name, Value{value}};
}

bool keyedUpsert(Query &target, const RowWrite &row)
{
    target.close();
    for (const Assignment &key : row.keys)
        target.setParam(key.name, key.value);
    target.open();
    return upsertOpenRow(target, row);
}

bool upsertOpenRow(Query &target, const RowWrite &row)
{
    const bool inserting = target.isEmpty();
    target.edit();
    for (const Assignment &column : row.columns)
        target.setValue(column.name, column.value);
    if (inserting) {
        for (const Assignment &column : row.insertOnly)
            target.setValue(column.name, column.value);
    }
    target.post();
    return inserting;
}

} // namespace vitrana
