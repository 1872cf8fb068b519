// Category paths: the path rows a category should have, and what writing them changes.
// Talks to no server: it works on rows already read.
#include "sync/catalogue/CategoryPaths.h"

namespace vitrana {

QList<PathRow> wantedPaths(const CategoryPath &path)
{
    QList<PathRow> wanted;
    if (path.parent > 0)
        wanted << PathRow{.pathId = path.parent, .level = 0};
    wanted << PathRow{.pathId = path.category, .level = qint64{wanted.size()}};
    return wanted;
}

PathChange pathChange(const QList<PathRow> &rows, const CategoryPath &path)
{
    const QList<PathRow> wanted = wantedPaths(path);
    QList<qint64> present;
    PathChange change;
    for (const PathRow &row : rows) {
        if (wanted.contains(row))
            present << row.pathId;
        else
            change.deleted << row.pathId;
    }
    for (const PathRow &row : wanted)
        if (!present.contains(row.pathId))
            change.inserted << row;
    return change;
}

} // namespace vitrana
