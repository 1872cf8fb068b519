// The catalogue frame: runs a catalogue phase over its ERP list, row by row or a chunk at a time.
// Reads the ERP server (con) and writes the shop server (con_externo).
#include "sync/catalogue/CatalogueFrame.h"

#include "data/Cad.h"
#include "data/Query.h"
#include "data/SentFlag.h"
#include "sync/catalogue/CatalogueChunk.h"
#include "sync/catalogue/CataloguePlan.h"
#include "sync/catalogue/ListChunks.h"
#include "sync/catalogue/RowByRowWriter.h"
#include "sync/catalogue/WholeListChunks.h"
#include "sync/run/RowKinds.h"
#include "sync/run/RunContext.h"
#include "text/Error.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The kind whose list @p list is.
const RowKindEntry &catalogueKind(const RunContext &run, const Query &list)
{
    for (const RowKindEntry &kind : rowKinds())
        if (kind.catalogue && &(run.cad.*kind.list) == &list)
            return kind;
    throw Error{u"%1: não é uma lista do catálogo"_s.arg(list.name())};
}

/// Whether a harmful setting holds the phase of @p kind, whose list is @p list: the product upload
/// (TABELA) and every phase that writes descriptions (LINGUAGEM). A list with nothing to send
/// harms nothing, and asks nothing.
bool held(RunContext &run, const RowKindEntry &kind, const Query &list)
{
    if (kind.kind == RowKind::Brands || !run.mayHoldRows(list))
        return false;
    if (kind.kind == RowKind::Products && run.heldBy(HeldWork::ProductUpload))
        return true;
    return run.heldBy(HeldWork::Descriptions) != nullptr;
}

} // namespace

void runCataloguePhase(RunContext &run, const CataloguePhase &phase, ListChunks &chunks)
{
    RowByRowWriter rowByRow{run};
    const RowKindEntry &kind = catalogueKind(run, *phase.list);
    if (held(run, kind, *phase.list))
        return;
    // A bad row fails alone, named by its ERP table and code ("produto 901"), and stays "N".
    auto writeRow = [&](const Query &row) {
        run.isolateRow(kind.flag->table(), QString::number(row.asInteger(kind.flag->keys().constFirst())),
                       [&] { rowByRow.write(phase.plan(run, row)); });
    };
    Query &list = *phase.list;
    const RunContext::ListPhase frame{.message = phase.message,
                                      .label = phase.label,
                                      .assignParams = phase.assignParams,
                                      .perRow = [&] { writeRow(list); },
                                      .listBeforeMessage = phase.listBeforeMessage};
    if (run.options.catalogueRowByRow || run.cad.con.dryRunPlan() || run.cad.con_externo.dryRunPlan()) {
        run.runListPhase(list, frame);
        return;
    }
    run.startListPhase(list, frame, [&] { return chunks.open(); });
    CatalogueChunk chunk{run.cad.con_externo};
    for (int rows = chunks.nextChunk(); rows > 0; rows = chunks.nextChunk()) {
        run.yield();
        Query &row = chunks.rows();
        try {
            QList<RowPlan> plans;
            for (int i = 0; i < rows; ++i, row.next())
                plans << phase.plan(run, row);
            chunk.send(run, plans);
            for (int i = 0; i < rows; ++i)
                run.stepProgress();
        } catch (const std::exception &) {
            chunks.rewind();
            for (int i = 0; i < rows; ++i, row.next()) {
                run.stepProgress();
                run.countRow([&] { writeRow(row); });
            }
        }
    }
    chunks.close();
}

void runCataloguePhase(RunContext &run, const CataloguePhase &phase)
{
    WholeListChunks chunks{*phase.list, run.options.catalogueChunk};
    runCataloguePhase(run, phase, chunks);
}

} // namespace vitrana
