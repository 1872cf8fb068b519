// The catalogue plan's ERP flag of a row: its keys and version, as the upload sends it after the shop writes.
// Talks to no server: it reads the current row of a list already read.
#include "sync/catalogue/CataloguePlan.h"

#include "data/Query.h"
#include "data/SentFlag.h"

using namespace Qt::StringLiterals;

namespace vitrana {

FlagWrite rowFlag(const SentFlag &flag, const Query &list)
{
    FlagWrite write{.flag = &flag, .keys = {}, .version = list.value(u"versao"_s)};
    for (const QString &key : flag.keys())
        write.keys << Assignment{key, list.value(key)};
    return write;
}

} // namespace vitrana
