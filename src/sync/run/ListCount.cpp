// The list count: the rows a list would hold, counted by the server in one statement over the list's own text.
// Talks to the server of the list: the ERP's (con) or the shop's (con_externo).
#include "sync/run/ListCount.h"

#include "data/Query.h"
#include "data/SqlBuilders.h"

using namespace Qt::StringLiterals;

namespace vitrana {

int countRows(const Query &list, const QList<Assignment> &params)
{
    return countRows(list.connection(), list.name(), list.sql(), params);
}

int countRows(Connection &connection, const QString &name, const QString &select, const QList<Assignment> &params)
{
    Query counter{connection, name, countingSelect(select)};
    for (const Assignment &param : params)
        counter.setParam(param.name, param.value);
    counter.open();
    return static_cast<int>(counter.asInteger(u"total"_s));
}

} // namespace vitrana
