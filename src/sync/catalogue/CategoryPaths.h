#pragma once

#include <QList>

namespace vitrana {

/// One category's path rows in `oc_category_path`.
struct CategoryPath
{
    qint64 category{0};
    qint64 parent{0}; ///< 0 for a top category
};

/// A path row of a category: path id and level.
struct PathRow
{
    qint64 pathId{0};
    qint64 level{0};

    friend bool operator==(const PathRow &, const PathRow &) = default;
    friend auto operator<=>(const PathRow &, const PathRow &) = default;
};

/// The path rows of a category as the shop itself writes them: the parent at level 0 and the
/// category itself at the next level (a top category is its own path, at level 0).
QList<PathRow> wantedPaths(const CategoryPath &path);

/// What writing the paths of a category does to its rows: rows that say anything else than the
/// wanted ones, such as those of an earlier upload, go (by path id), and wanted rows not present
/// are added.
struct PathChange
{
    QList<qint64> deleted;
    QList<PathRow> inserted;
};

/// The change that writing @p path makes to its category's path rows @p rows.
PathChange pathChange(const QList<PathRow> &rows, const CategoryPath &path);

} // namespace vitrana
