// The combined id: a subgroup's shop category id from the digits of its group's code and its own.
// Talks to no server.
#include "sync/catalogue/CombinedId.h"

#include "data/Query.h"
#include "text/Conversions.h"
#include "text/Error.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

QString digits(const Query &row, const QString &column)
{
    return row.isNull(column) ? QString{} : QString::number(row.asInteger(column));
}

} // namespace

int combinedId(const Query &row, const QString &groupColumn, const QString &subgroupColumn)
{
    // Built as text on purpose: the shop ids of existing categories were formed this way, so the
    // digits must be joined, not added; ids that collide are accepted as they come.
    try {
        return toIntStrict(digits(row, groupColumn) + digits(row, subgroupColumn));
    } catch (const ConversionError &e) {
        throw ConversionError{u"id combinado de grupo e subgrupo fora do limite: %1"_s.arg(e.message())};
    }
}

} // namespace vitrana
