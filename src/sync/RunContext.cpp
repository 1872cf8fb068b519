#include "sync/RunContext.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/Query.h"
#include "sync/ActivityLog.h"
#include "sync/RunView.h"

namespace vitrana {

RunContext::RunContext(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock, ShopMode mode)
    : cad{cad}
    , settings{settings}
    , log{log}
    , clock{clock}
    , mode{mode}
    , tally{cad.con_externo}
{
}

void RunContext::yield()
{
    log.view().processPendingEvents();
}

void RunContext::show(const QString &message, const QString &label)
{
    log.mostrastatus(message, label, false);
}

void RunContext::setProgress(int position, int maximum)
{
    m_position = position;
    m_maximum = maximum;
    log.view().setProgress(position, maximum);
}

void RunContext::stepProgress()
{
    setProgress(m_position + 1, m_maximum);
}

void RunContext::runListPhase(Query &list, const ListPhase &phase)
{
    auto openList = [&] {
        list.close();
        if (phase.assignParams)
            phase.assignParams();
        list.open();
        list.first();
    };
    if (phase.listBeforeMessage)
        openList();
    show(phase.message, phase.label);
    if (isOpenCart())
        yield();
    if (!phase.listBeforeMessage)
        openList();
    if (phase.progress)
        setProgress(0, list.rowCount());
    while (!list.eof()) {
        yield();
        if (phase.progress)
            stepProgress();
        handleRow(phase.perRow);
        list.next();
    }
    list.close();
}

void RunContext::handleRow(const std::function<void()> &work)
{
    tally.beginRow();
    try {
        work();
    } catch (const std::exception &) {
        tally.endRow(true);
        throw;
    }
    tally.endRow(false);
}

} // namespace vitrana
