#pragma once

#include "data/RowChange.h"

#include <QList>

namespace vitrana {

class Query;
class RunContext;

/// One catalogue row as the upload would write it now, compared with the shop.
struct CatalogueRowCheck
{
    qint64 codigo{0}; ///< the ERP code
    qint64 shopId{0}; ///< the shop id the upload writes it under
    bool hidden{false}; ///< a hidden product: only switched off where the shop has it
    /// What the upload would change, one entry per shop row; empty when the row is in step.
    QList<RowChange> changes;
};

// The upload's own planning of each catalogue list, run over every row of @p page (a page of the
// list's select, with its columns and version) and compared with the shop instead of sent. They
// write nothing on either link and throw what the databases throw.

/// Brands: the manufacturer and its store link.
QList<CatalogueRowCheck> compareBrands(RunContext &run, Query &page);
/// Units: the weight-class description in the language the mode writes.
QList<CatalogueRowCheck> compareUnits(RunContext &run, Query &page);
/// Groups: category description, layout and store links and, in OpenCart mode, the category row.
QList<CatalogueRowCheck> compareGroups(RunContext &run, Query &page);
/// Subgroups: their category under the group (OpenCart) or their attribute (WordPress). A row
/// whose combined id is no valid category id is left out: the upload stops at it with an error.
QList<CatalogueRowCheck> compareSubgroups(RunContext &run, Query &page);
/// Products: description, catalogue row and links; a hidden product only where the shop has it.
QList<CatalogueRowCheck> compareProducts(RunContext &run, Query &page);

} // namespace vitrana
