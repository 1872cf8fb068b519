#pragma once

#include "data/KeyedUpsert.h"
#include "data/RowChange.h"
#include "data/Value.h"

#include <QList>

#include <functional>

namespace vitrana {

class BatchUpsert;
class Query;
class RunContext;
class SentFlag;

/// The shop writes of one chunk of a catalogue list, planned row by row in list order and sent
/// together: every table is read once for the ids of the chunk's rows, each write is decided
/// against what was read as its keyed upsert would be, each table then sends its inserts and
/// changes, and the ERP flags of the chunk's rows go out in one guarded statement after the shop
/// writes.
class CatalogueChunk
{
public:
    /// @param tables the shop tables the phase writes, each read by the rows' ids.
    explicit CatalogueChunk(QList<BatchUpsert *> tables);

    /// The list's current row joins the chunk; its shop rows are found by @p id, its flag by its
    /// `codigo` and its version `versao`.
    void addRow(const Query &list, qint64 id);
    /// A keyed upsert for the row added last.
    void write(BatchUpsert &table, const RowWrite &row);
    /// An update of the row added last, only where the shop has it.
    void update(BatchUpsert &table, const RowWrite &row);
    /// The row added last is a hidden product: the tally counts it as switched off.
    void markHidden();
    /// The row added last is flagged with @p flag too: @p keysAndVersion holds its key values, in
    /// the order of the flag's keys, followed by its version.
    void flagAlso(const SentFlag &flag, QList<Value> keysAndVersion);

    /// What send would change in the shop, per row of the chunk in list order, without writing
    /// anything: every table is read once and each write compared with the rows read (an insert,
    /// or an update of the columns that differ; an update that changes nothing is left out).
    /// Throws what the shop throws.
    QList<QList<RowChange>> compare();
    /// Whether the row at @p index was marked hidden.
    bool isHidden(qsizetype index) const { return m_hidden.value(index); }

    /// The ids of the rows, in list order.
    const QList<qint64> &ids() const { return m_ids; }

    /// Reads the tables, decides and sends the writes, runs @p moreWrites (shop writes of the
    /// phase's own; may be empty), flags the rows with @p flag (then with the flags of flagAlso,
    /// one statement each) and tells the run's tally what each row posted, as if it had been
    /// posted on its own. Throws what the databases throw, having flagged nothing.
    void send(RunContext &run, const SentFlag &flag, const std::function<void()> &moreWrites = {});

private:
    struct Planned
    {
        BatchUpsert *table;
        RowWrite row;
        qsizetype index; ///< the row of the chunk it belongs to
        bool updateOnly;
    };

    QList<BatchUpsert *> m_tables;
    QList<qint64> m_ids;
    QList<QList<Value>> m_flags;
    QList<std::pair<const SentFlag *, QList<QList<Value>>>> m_moreFlags;
    QList<bool> m_hidden;
    QList<Planned> m_writes;
};

} // namespace vitrana
