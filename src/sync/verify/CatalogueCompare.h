#pragma once

#include "data/RowChange.h"
#include "sync/catalogue/CataloguePlan.h"

#include <QList>
#include <QString>

namespace vitrana {

class CatalogueChunk;
class Query;
class RunContext;

/// One catalogue row as the upload would write it now, compared with the shop.
struct CatalogueRowCheck
{
    qint64 codigo{0};   ///< the ERP code
    qint64 shopId{0};   ///< the shop id the upload writes it under
    bool hidden{false}; ///< a hidden product: only switched off where the shop has it
    /// What the upload would change, one entry per shop row; empty when the row is in step.
    QList<RowChange> changes;
    /// Set when the upload would stop at this row with this error.
    QString failure;
};

/// Plans every row of @p page (a page of a catalogue list's select, with its columns) with @p plan
/// and compares the plans with the shop through @p chunk, writing nothing. A row whose plan
/// throws a conversion error is left out: the upload stops at it with that error, and nothing
/// the shop holds can be compared with it. Throws what the databases throw.
QList<CatalogueRowCheck> compareCatalogueRows(RunContext &run, Query &page, CatalogueChunk &chunk,
                                              RowPlan (*plan)(const RunContext &, const Query &));

/// Leaves out of the subgroup checks @p checks the losers of a shared category id: a subgroup
/// whose category holds another sent subgroup with the same combined id. The upload writes both
/// and the later one stays, so neither verifying nor repairing can bring the other in step.
void dropSharedIdLosers(RunContext &run, QList<CatalogueRowCheck> &checks);

} // namespace vitrana
