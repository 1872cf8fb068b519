// The verification's report: per kind of row, the rows in step, those that differ and the orphans.
// Talks to no server.
#include "sync/verify/VerifyReport.h"

#include "sync/run/RowKinds.h"

#include <algorithm>

namespace vitrana {

bool VerifyReport::inStep() const
{
    return !error && std::all_of(kinds.cbegin(), kinds.cend(), [](const Kind &k) { return k.differ == 0; });
}

QString VerifyReport::label(const QString &kind)
{
    const RowKindEntry *entry = rowKindWithKey(kind);
    return entry ? entry->label : kind;
}

const VerifyReport::Kind *VerifyReport::kind(const QString &name) const
{
    const auto it = std::find_if(kinds.cbegin(), kinds.cend(), [&](const Kind &k) { return k.name == name; });
    return it == kinds.cend() ? nullptr : &*it;
}

} // namespace vitrana
