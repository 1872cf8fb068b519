/*
 * Collects the planned shop writes of one chunk. addRow appends a row's id, flag keys and hidden
 * mark at the same index. write, update and markHidden then attach to the row added last, so they
 * must follow an addRow. Both compare and send read every table once for all the ids, then decide
 * each write in planned order.
 */
#include "sync/CatalogueChunk.h"

#include "data/BatchUpsert.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/CrashPoint.h"
#include "sync/RunContext.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

CatalogueChunk::CatalogueChunk(QList<BatchUpsert *> tables)
    : m_tables{std::move(tables)}
{
}

void CatalogueChunk::addRow(const Query &list, qint64 id)
{
    m_ids << id;
    // The flag entry holds the code followed by the version, which is the shape markMany takes for
    // each row.
    m_flags << QList<Value>{Value{list.asInteger(u"codigo"_s)}, list.value(u"versao"_s)};
    m_hidden << false;
}

void CatalogueChunk::write(BatchUpsert &table, const RowWrite &row)
{
    // The index is that of the row added last, which ties the write to its row's tally and change
    // list.
    m_writes << Planned{&table, row, m_ids.size() - 1, false};
}

void CatalogueChunk::update(BatchUpsert &table, const RowWrite &row)
{
    m_writes << Planned{&table, row, m_ids.size() - 1, true};
}

void CatalogueChunk::markHidden()
{
    m_hidden.last() = true;
}

void CatalogueChunk::flagAlso(const SentFlag &flag, QList<Value> keysAndVersion)
{
    // Entries are kept one per distinct flag, in first-use order, so that each extra flag goes out
    // as one statement.
    auto it = std::find_if(m_moreFlags.begin(), m_moreFlags.end(), [&](const auto &f) { return f.first == &flag; });
    if (it == m_moreFlags.end())
        it = m_moreFlags.insert(m_moreFlags.end(), {&flag, {}});
    it->second << std::move(keysAndVersion);
}

QList<QList<RowChange>> CatalogueChunk::compare()
{
    for (BatchUpsert *table : std::as_const(m_tables))
        table->prefetch(m_ids);
    QList<QList<RowChange>> changes(m_ids.size());
    for (const Planned &write : std::as_const(m_writes)) {
        std::optional<RowChange> change = write.table->compare(write.row, write.updateOnly);
        // An update where the shop has no row, or one that would change no column, is left out of
        // the result.
        if (change && !change->columns.isEmpty())
            changes[write.index] << std::move(*change);
    }
    return changes;
}

void CatalogueChunk::send(RunContext &run, const SentFlag &flag, const std::function<void()> &moreWrites)
{
    for (BatchUpsert *table : std::as_const(m_tables))
        table->prefetch(m_ids);
    QList<QList<RowChange>> changes(m_ids.size());
    for (const Planned &write : std::as_const(m_writes)) {
        // A keyed upsert always reports a change. An update reports one only where the shop had
        // the row.
        if (!write.updateOnly)
            changes[write.index] << write.table->upsert(write.row);
        else if (std::optional<RowChange> change = write.table->update(write.row))
            changes[write.index] << *change;
    }
    // Each table is flushed only after every write has been decided against the data read.
    for (BatchUpsert *table : std::as_const(m_tables))
        table->flush();
    if (moreWrites)
        moreWrites();
    crashPoint("catalogue.chunk.sent");
    // The flags go out only after all shop writes, including moreWrites. A throw before this point
    // leaves every row of the chunk unflagged.
    flag.markMany(run.cad.con, m_flags);
    crashPoint("catalogue.chunk.flagged");
    for (const auto &[more, rows] : std::as_const(m_moreFlags))
        more->markMany(run.cad.con, rows);
    // The tally counts one row per chunk row, with its hidden mark and its changes, as if each row
    // had been posted alone.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        run.tally.beginRow();
        if (m_hidden[i])
            run.tally.hiddenProduct();
        for (const RowChange &change : std::as_const(changes[i]))
            run.tally.rowPosted(run.cad.con_externo, change);
        run.tally.endRow(false);
    }
}

} // namespace vitrana
