#include "sync/run/ListCount.h"

#include "data/Query.h"
#include "data/SqlShape.h"

namespace vitrana {

int countRows(const Query &list, const QList<Assignment> &params)
{
    Query counter{list.connection(), list.name(), countingSelect(list.sql())};
    for (const Assignment &param : params)
        counter.setParam(param.name, param.value);
    counter.open();
    return static_cast<int>(counter.asInteger(QStringLiteral("total")));
}

} // namespace vitrana
