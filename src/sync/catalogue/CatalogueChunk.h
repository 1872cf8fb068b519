#pragma once

#include "sync/catalogue/CataloguePlan.h"
#include "sync/catalogue/ChunkPaths.h"

#include <QList>

#include <map>
#include <memory>

namespace vitrana {

class BatchUpsert;
class Connection;
class RunContext;

/// Sends the planned writes of a chunk of catalogue rows together: every shop table the plans
/// write is read once for the rows' ids, each write is decided against what was read as the
/// row-by-row write would be, each table then sends its inserts and changes, the path rows
/// follow, and each ERP flag goes out in one guarded statement for the whole chunk after the
/// shop writes. Lives for one phase, so that the statements it prepares are kept from chunk to
/// chunk.
class CatalogueChunk
{
public:
    explicit CatalogueChunk(Connection &shop);
    ~CatalogueChunk();

    /// Sends @p plans (in list order) and tells the run's tally what each row posted, as if it
    /// had been posted on its own. Throws the first plan's failure before writing anything, and
    /// what the databases throw, having flagged nothing.
    void send(RunContext &run, const QList<RowPlan> &plans);

    /// What send would change in the shop for @p plans, per plan in list order, without writing
    /// anything: the tables and path rows are read as send reads them and each write compared
    /// with the rows read (an insert, or an update of the columns that differ; an update that
    /// changes nothing, and an update-only write that finds no row, are left out). A path change
    /// is an update of `oc_category_path` whose column `path` holds the rows before and after.
    /// Plans with a failure are compared like the others. Throws what the shop throws.
    QList<QList<RowChange>> compare(const QList<RowPlan> &plans);

private:
    BatchUpsert &batch(const ShopTable &table);

    Connection &m_shop;
    std::map<const ShopTable *, std::unique_ptr<BatchUpsert>> m_tables;
    ChunkPaths m_paths;
};

} // namespace vitrana
