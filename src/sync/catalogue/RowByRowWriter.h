#pragma once

#include "sync/catalogue/CataloguePlan.h"

#include <map>
#include <memory>

namespace vitrana {

class LanguageUpsert;
class RunContext;

/// Makes the writes of catalogue rows one by one through the shop's queries, each with its own
/// lookup, closing the shop link where each write says: the reference the chunked upload is
/// compared with, and the way of dry runs, which record each statement a row would send.
/// Lives for one phase (it holds the by-language lookups of the phase's description tables).
class RowByRowWriter
{
public:
    explicit RowByRowWriter(RunContext &run);
    ~RowByRowWriter();

    /// Makes the shop writes of @p plan in order, then sets its ERP flags; throws the plan's
    /// failure after its writes, flagging nothing, and what the databases throw.
    void write(const RowPlan &plan);

private:
    /// Makes one write; false when an update-only write found no row.
    bool write(const ShopWrite &write);
    bool upsert(const ShopTable &table, const RowWrite &row);
    bool updateOnly(const ShopTable &table, const RowWrite &row);
    void writePaths(const CategoryPath &path);
    void readPaths(qint64 category);

    RunContext &m_run;
    std::map<const ShopTable *, std::unique_ptr<LanguageUpsert>> m_byLanguage;
};

} // namespace vitrana
