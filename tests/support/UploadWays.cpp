/*
 * Runs a set of phases on its own databases and core with a chosen shop mode, chunk size and
 * upload style. It records the statements each link sent, taken as the difference of the link
 * counters before and after, and the tally's summary.
 */
#include "UploadWays.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "sync/run/RunContext.h"

#include <QScopeGuard>

namespace vitrana::test {

using namespace Qt::StringLiterals;

UploadWay::UploadWay(bool rowByRow, bool portable)
    : rowByRow{rowByRow}
{
    setup.cad.con.setPortable(portable);
    setup.cad.con_externo.setPortable(portable);
}

void UploadWay::send(ShopMode mode, int chunk, const std::function<void(RunContext &)> &phases)
{
    RunContext &run = setup.context(mode);
    run.options.catalogueRowByRow = rowByRow;
    run.options.catalogueChunk = chunk;
    const quint64 erp = setup.cad.con.statementCount();
    const quint64 shop = setup.cad.con_externo.statementCount();
    // The tally hears the rows posted on both links, as in a run.
    setup.cad.con.setObserver(&run.counts);
    setup.cad.con_externo.setObserver(&run.counts);
    // Counted also when the phases fail.
    const auto count = qScopeGuard([&] {
        statements = {.erp = setup.cad.con.statementCount() - erp,
                      .shop = setup.cad.con_externo.statementCount() - shop};
        summary = run.counts.summary;
        setup.cad.con.setObserver(nullptr);
        setup.cad.con_externo.setObserver(nullptr);
    });
    phases(run);
}

} // namespace vitrana::test
