#pragma once

#include "data/Value.h"
#include "sync/catalogue/CategoryPaths.h"

#include <QList>
#include <QMap>
#include <QString>

namespace vitrana {

class Connection;

/// The path rows of the categories of a chunk: read in one statement, changed in memory write
/// after write as the row-by-row upload would change them in the shop, then sent as the deletes
/// and inserts that lead from the rows read to the rows left.
class ChunkPaths
{
public:
    explicit ChunkPaths(Connection &shop);

    /// Reads the path rows of the categories @p ids; drops what an earlier chunk left. Throws what
    /// the database throws.
    void read(const QList<qint64> &ids);
    /// The path rows read of category @p category, as the shop held them.
    QList<PathRow> readRows(qint64 category) const { return m_read.value(category); }
    /// Changes the rows read as writing @p path row by row would.
    void write(const CategoryPath &path);
    /// Sends the deletes, then the inserts, that the writes since read() add up to. Throws what
    /// the database throws.
    void send();

private:
    Connection &m_shop;
    QMap<qint64, QList<PathRow>> m_read;
    QMap<qint64, QList<PathRow>> m_rows;
};

} // namespace vitrana
