// The catalogue chunk: the planned writes of many catalogue rows sent together, then their ERP flags at once.
// Writes the shop server (con_externo), then flags the rows on the ERP server (con).
#include "sync/catalogue/CatalogueChunk.h"

#include "data/BatchUpsert.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The rows of one ERP flag in a chunk: each row's key values followed by its version.
struct FlagRows
{
    // Rows sharing this flag pointer go out together in one statement.
    const SentFlag *flag;
    QList<QList<Value>> rows;
};

/// Path rows as the report shows them: "path:level" in order.
Value pathText(QList<PathRow> rows)
{
    // Rows are sorted by path id and then level, so the text does not depend on read order. For
    // example, rows 5:1 and 3:0 give "3:0 5:1". An empty list gives empty text.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (const PathRow &row : std::as_const(rows))
        texts << u"%1:%2"_s.arg(row.pathId).arg(row.level);
    return Value{texts.join(u' ')};
}

} // namespace

CatalogueChunk::CatalogueChunk(Connection &shop)
    : m_shop{shop}
    , m_paths{shop}
{}

// The destructor is defined here because the header only declares BatchUpsert, and
// `std::unique_ptr` needs the complete type to delete it.
CatalogueChunk::~CatalogueChunk() = default;

BatchUpsert &CatalogueChunk::batch(const ShopTable &table)
{
    // Each table gets one BatchUpsert, created on first use and keyed by the table's address. It
    // is kept for the chunk object's lifetime, so its prepared statements carry over from chunk to
    // chunk.
    std::unique_ptr<BatchUpsert> &batch = m_tables[&table];
    if (!batch)
        batch = std::make_unique<BatchUpsert>(m_shop, table.name, table.keys, table.lookup);
    return *batch;
}

void CatalogueChunk::send(RunContext &run, const QList<RowPlan> &plans)
{
    QList<qint64> ids;
    QList<const ShopTable *> tables; // in the order of their first write
    bool paths = false;
    for (const RowPlan &plan : plans) {
        // A failing plan is rethrown before anything is read or written, so the whole chunk sends
        // nothing and is not flagged.
        if (plan.failure)
            std::rethrow_exception(plan.failure);
        ids << plan.id;
        for (const ShopWrite &write : plan.writes) {
            // Path writes go through `m_paths`, not a table batch. `ReadPaths` alone is enough to
            // have the path rows read.
            if (write.kind == ShopWrite::Kind::Paths || write.kind == ShopWrite::Kind::ReadPaths)
                paths = true;
            else if (!tables.contains(write.table))
                tables << write.table;
        }
    }
    // Each table is read once for all ids in the chunk, before any write is decided.
    for (const ShopTable *table : std::as_const(tables))
        batch(*table).prefetch(ids);

    QList<QList<RowChange>> changes(plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        for (const ShopWrite &write : plans[i].writes) {
            if (write.kind == ShopWrite::Kind::Upsert) {
                changes[i] << batch(*write.table).upsert(write.row);
            } else if (write.kind == ShopWrite::Kind::UpdateOnly) {
                // An update-only write that finds no row changes nothing and is not counted.
                if (std::optional<RowChange> change = batch(*write.table).update(write.row))
                    changes[i] << *change;
            }
        }
    }
    // Each table's changes go out only after every plan has been decided, in the order each table
    // was first written.
    for (const ShopTable *table : std::as_const(tables))
        batch(*table).flush();

    // Path rows are sent after the tables. They are read for all ids before the wanted paths are
    // written.
    if (paths) {
        m_paths.read(ids);
        for (const RowPlan &plan : plans)
            for (const ShopWrite &write : plan.writes)
                if (write.kind == ShopWrite::Kind::Paths)
                    m_paths.write(write.path);
        m_paths.send();
    }

    // Flags are grouped by the flag object, in order of first use, with one row per plan that sets
    // it.
    QList<FlagRows> flags;
    for (const RowPlan &plan : plans) {
        for (const FlagWrite &f : plan.flags) {
            auto it = std::find_if(flags.begin(), flags.end(),
                                   [&](const FlagRows &rows) { return rows.flag == f.flag; });
            if (it == flags.end())
                it = flags.insert(flags.end(), FlagRows{f.flag, {}});
            QList<Value> row;
            for (const Assignment &key : f.keys)
                row << key.value;
            // The version goes last, after the keys, as `FlagRows` expects.
            row << f.version;
            it->rows << row;
        }
    }
    // Every shop write is done by this point and no flag is set yet.
    crashPoint("catalogue.chunk.sent");
    for (qsizetype i = 0; i < flags.size(); ++i) {
        // Flags are set on the ERP server only after all shop writes have gone out. The second
        // crash point falls between the first flag statement and the next.
        flags[i].flag->markMany(run.cad.con, flags[i].rows);
        if (i == 0)
            crashPoint("catalogue.chunk.flagged");
    }

    // The tally runs only once everything has succeeded. Each plan is counted as its own row, with
    // the changes decided for it.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        run.counts.beginRow();
        if (plans[i].hiddenProduct)
            run.counts.hiddenProduct();
        for (const RowChange &change : std::as_const(changes[i]))
            run.counts.rowPosted(run.cad.con_externo, change);
        run.counts.endRow(false);
    }
}

// The same reads as `send`, but nothing is written or flagged. Plan failures are not rethrown
// here.
QList<QList<RowChange>> CatalogueChunk::compare(const QList<RowPlan> &plans)
{
    QList<qint64> ids;
    QList<const ShopTable *> tables;
    bool paths = false;
    for (const RowPlan &plan : plans) {
        ids << plan.id;
        for (const ShopWrite &write : plan.writes) {
            // Here only `Paths` triggers the path read. `ReadPaths` writes are skipped entirely.
            if (write.kind == ShopWrite::Kind::Paths)
                paths = true;
            else if (write.kind != ShopWrite::Kind::ReadPaths && !tables.contains(write.table))
                tables << write.table;
        }
    }
    for (const ShopTable *table : std::as_const(tables))
        batch(*table).prefetch(ids);
    if (paths)
        m_paths.read(ids);

    QList<QList<RowChange>> changes(plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        for (const ShopWrite &write : plans[i].writes) {
            if (write.kind == ShopWrite::Kind::Paths) {
                const QList<PathRow> read = m_paths.readRows(write.path.category);
                const PathChange change = pathChange(read, write.path);
                // A path change is reported only when a row would be deleted or inserted. Its
                // `path` column holds the sorted rows before and after.
                if (!change.deleted.isEmpty() || !change.inserted.isEmpty())
                    changes[i] << RowChange{.kind = RowChange::Kind::Update,
                                            .table = u"oc_category_path"_s,
                                            .key = {Assignment{u"category_id"_s, Value{write.path.category}}},
                                            .columns = {ColumnChange{u"path"_s, pathText(read),
                                                                     pathText(wantedPaths(write.path))}},
                                            .statement = {}};
                continue;
            }
            if (write.kind == ShopWrite::Kind::ReadPaths)
                continue;
            const bool updateOnly = write.kind == ShopWrite::Kind::UpdateOnly;
            std::optional<RowChange> change = batch(*write.table).compare(write.row, updateOnly);
            // A compare result with no changed columns is dropped, as is an update-only write that
            // finds no row.
            if (change && !change->columns.isEmpty())
                changes[i] << std::move(*change);
        }
    }
    return changes;
}

} // namespace vitrana
