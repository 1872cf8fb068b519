// The path rows of a chunk's categories: read at once, changed in memory, sent as the deletes and inserts.
// Talks to the shop server (con_externo), table oc_category_path.
#include "sync/catalogue/ChunkPaths.h"

#include "data/Connection.h"
#include "data/ManyRows.h"
#include "data/ResultSet.h"
#include "data/ValueReading.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

const QString selectPaths = u"select category_id, path_id, level from oc_category_path where category_id in (%1)"_s;
const QString deletePaths = u"delete from oc_category_path where (category_id, path_id) in "_s;
const QString insertPaths = u"insert into oc_category_path (category_id, path_id, level) values "_s;

/// The rows of one path id, in a fixed order.
QList<PathRow> rowsOf(const QList<PathRow> &rows, qint64 pathId)
{
    QList<PathRow> out;
    for (const PathRow &row : rows)
        if (row.pathId == pathId)
            out << row;
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

ChunkPaths::ChunkPaths(Connection &shop)
    : m_shop{shop}
{}

void ChunkPaths::read(const QList<qint64> &ids)
{
    m_read.clear();
    m_rows.clear();
    if (ids.isEmpty())
        return;
    for (const qint64 id : ids)
        m_read[id];
    const ResultSet result = selectForIds(m_shop, selectPaths, ids);
    for (const QList<Value> &row : std::as_const(result.rows))
        m_read[integerOrZero(row[0])] << PathRow{.pathId = integerOrZero(row[1]), .level = integerOrZero(row[2])};
    m_rows = m_read;
}

void ChunkPaths::write(const CategoryPath &path)
{
    QList<PathRow> &rows = m_rows[path.category];
    const PathChange change = pathChange(rows, path);
    rows.removeIf([&](const PathRow &row) { return change.deleted.contains(row.pathId); });
    rows << change.inserted;
}

void ChunkPaths::send()
{
    QList<QList<Value>> deleted;  // category_id, path_id
    QList<QList<Value>> inserted; // category_id, path_id, level
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const qint64 id = it.key();
        const QList<PathRow> &before = m_read[id];
        QList<qint64> pathIds;
        for (const QList<PathRow> *rows : {&before, &it.value()})
            for (const PathRow &row : *rows)
                if (!pathIds.contains(row.pathId))
                    pathIds << row.pathId;
        for (const qint64 pathId : std::as_const(pathIds)) {
            const QList<PathRow> was = rowsOf(before, pathId);
            const QList<PathRow> is = rowsOf(it.value(), pathId);
            if (was == is)
                continue;
            if (!was.isEmpty())
                deleted << QList<Value>{Value{id}, Value{pathId}};
            for (const PathRow &row : is)
                inserted << QList<Value>{Value{id}, Value{row.pathId}, Value{row.level}};
        }
    }
    // The list of pairs takes the rows as its entries: `in ((?,?),(?,?))`.
    sendManyRows(m_shop, deletePaths + u'(', u")"_s, deleted);
    sendManyRows(m_shop, insertPaths, {}, inserted);
}

} // namespace vitrana
