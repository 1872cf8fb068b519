#include "sync/CatalogueChunk.h"

#include "data/BatchUpsert.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/RunContext.h"

namespace vitrana {

using namespace Qt::StringLiterals;

CatalogueChunk::CatalogueChunk(QList<BatchUpsert *> tables)
    : m_tables{std::move(tables)}
{
}

void CatalogueChunk::addRow(const Query &list, qint64 id)
{
    m_ids << id;
    m_flags << QList<Value>{Value{list.asInteger(u"codigo"_s)}, list.value(u"versao"_s)};
}

void CatalogueChunk::write(BatchUpsert &table, const RowWrite &row)
{
    m_writes << Planned{&table, row, m_ids.size() - 1};
}

void CatalogueChunk::send(RunContext &run, const SentFlag &flag, const std::function<void()> &moreWrites)
{
    for (BatchUpsert *table : std::as_const(m_tables))
        table->prefetch(m_ids);
    QList<QList<RowChange>> changes(m_ids.size());
    for (const Planned &write : std::as_const(m_writes))
        changes[write.index] << write.table->upsert(write.row);
    for (BatchUpsert *table : std::as_const(m_tables))
        table->flush();
    if (moreWrites)
        moreWrites();
    flag.markMany(run.cad.con, m_flags);
    for (const QList<RowChange> &row : std::as_const(changes)) {
        run.tally.beginRow();
        for (const RowChange &change : row)
            run.tally.rowPosted(run.cad.con_externo, change);
        run.tally.endRow(false);
    }
}

} // namespace vitrana
