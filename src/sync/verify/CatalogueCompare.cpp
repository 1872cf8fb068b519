// The catalogue comparison: a page of catalogue rows planned as the upload would and compared with the shop.
// Reads the shop server (con_externo) and the ERP server (con); writes nothing.
#include "sync/verify/CatalogueCompare.h"

#include "data/Cad.h"
#include "data/ManyRows.h"
#include "data/Query.h"
#include "data/ResultSet.h"
#include "data/ValueReading.h"
#include "sync/catalogue/CatalogueChunk.h"
#include "sync/run/RunContext.h"
#include "text/Error.h"

#include <QHash>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// The subgroups flagged as sent among some codes, with their group.
const QString sentSubgroups = u"select codigo, grupo from subgrupo where sincronizado = 'S' and codigo in (%1)"_s;

/// The ERP subgroup whose data the shop's category description holds, when it is another one than
/// the row checked; 0 otherwise.
qint64 otherSubgroupInShop(const CatalogueRowCheck &check)
{
    // Only Update changes to oc_category_description are looked at, and the first subgrupo column
    // whose before value differs from the checked code wins; for example, checking subgroup 12
    // where the shop's row held subgrupo 7 returns 7, while an Insert or a matching value leaves
    // 0.
    for (const RowChange &change : check.changes) {
        if (change.table != u"oc_category_description"_s || change.kind != RowChange::Kind::Update)
            continue;
        for (const ColumnChange &column : change.columns)
            if (column.column.compare(u"subgrupo"_s, Qt::CaseInsensitive) == 0)
                if (const std::optional<qint64> held = heldInteger(column.before); held && *held != check.codigo)
                    return *held;
    }
    return 0;
}

} // namespace

QList<CatalogueRowCheck> compareCatalogueRows(RunContext &run, Query &page, CatalogueChunk &chunk,
                                              RowPlan (*plan)(const RunContext &, const Query &))
{
    // Plans and checks grow in step, so index i of the compared changes belongs to checks[i].
    QList<RowPlan> plans;
    QList<CatalogueRowCheck> checks;
    for (page.first(); !page.eof(); page.next()) {
        RowPlan planned;
        try {
            planned = plan(run, page);
        } catch (const ConversionError &) {
            // The row is dropped from both lists at once, which keeps them aligned.
            continue;
        }
        CatalogueRowCheck check{.codigo = page.asInteger(u"codigo"_s),
                                .shopId = planned.id,
                                .hidden = planned.hiddenProduct,
                                .changes = {},
                                .failure = {}};
        // A plan that carries a failure is still compared; rethrowing is how its exception's text
        // is reached for the report.
        if (planned.failure) {
            try {
                std::rethrow_exception(planned.failure);
            } catch (const std::exception &e) {
                check.failure = errorText(e);
            }
        }
        checks << std::move(check);
        plans << std::move(planned);
    }
    const QList<QList<RowChange>> changes = chunk.compare(plans);
    // Relies on chunk.compare giving one change list per plan, in the order of plans.
    for (qsizetype i = 0; i < checks.size(); ++i)
        checks[i].changes = changes[i];
    return checks;
}

void dropSharedIdLosers(RunContext &run, QList<CatalogueRowCheck> &checks)
{
    QList<qint64> others;
    for (const CatalogueRowCheck &check : std::as_const(checks))
        if (const qint64 other = otherSubgroupInShop(check))
            others << other;
    // No check shows another subgroup in its category, so none can lose and the ERP is not asked.
    if (others.isEmpty())
        return;
    QHash<qint64, qint64> combinedOf;
    const ResultSet sent = selectForIds(run.cad.con, sentSubgroups, others);
    for (const QList<Value> &row : sent.rows) {
        const std::optional<qint64> codigo = heldInteger(row[0]);
        const std::optional<qint64> grupo = heldInteger(row[1]);
        // A row without a readable codigo is skipped. The combined id is the group's digits
        // followed by the subgroup's: group 3 with subgroup 12 gives "312", that is 312; without a
        // group it is just 12.
        if (codigo)
            combinedOf[*codigo] =
                (grupo ? QString::number(*grupo) : QString{}).append(QString::number(*codigo)).toLongLong();
    }
    checks.removeIf([&](const CatalogueRowCheck &check) {
        const qint64 other = otherSubgroupInShop(check);
        // A check is dropped only when the other subgroup is found sent and its combined id is
        // this row's shop id; others keep their check.
        return other != 0 && combinedOf.value(other, -1) == check.shopId;
    });
}

} // namespace vitrana
