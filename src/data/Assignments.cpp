// Assignments: a column's or key's name with its value, built short for the statements that bind them.
// Talks to no server.
#include "data/Assignments.h"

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

} // namespace vitrana
