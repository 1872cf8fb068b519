#include "sync/RunContext.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/Query.h"
#include "sync/ActivityLog.h"
#include "sync/Assignments.h"
#include "sync/RunView.h"
#include "text/Error.h"

#include <algorithm>
#include <iterator>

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

bool RunContext::mayHoldRows(const Query &list)
{
    if (!checkCatalogueFirst)
        return true;
    const Query *const lists[]{&cad.qmarca, &cad.qunidade, &cad.qgrupo, &cad.qsubgrupo, &cad.qproduto};
    if (std::find(std::begin(lists), std::end(lists), &list) == std::end(lists))
        return true;
    if (!m_emptyLists) {
        // The lists' own texts, so that the check selects exactly what they would.
        QStringList held;
        for (const Query *candidate : lists)
            held << QStringLiteral("exists(%1) as lista%2").arg(candidate->sql(), QString::number(held.size()));
        Query check{cad.con, QStringLiteral("qcatalogo"), QStringLiteral("select ") + held.join(QStringLiteral(",\n"))};
        check.setParamInt(QStringLiteral("tabela"), settings.tabela);
        QSet<const Query *> empty;
        try {
            check.open();
            for (qsizetype i = 0; i < std::ssize(lists); ++i)
                if (check.asInteger(QStringLiteral("lista%1").arg(i)) == 0)
                    empty.insert(lists[i]);
        } catch (const std::exception &) {
            // Every list is read then, and the phase whose list fails reports the error as its own
            // (a lost link fails the next statement at once with the same error).
            empty.clear();
        }
        m_emptyLists = empty;
    }
    return !m_emptyLists->contains(&list);
}

void RunContext::yield()
{
    // Window events may close or reopen a link; inside a transaction that would split its writes
    // between a rolled-back link and a new one. Refusing here rolls the transaction back instead.
    for (const Connection *link : {&cad.con, &cad.con_externo}) {
        if (link->inTransaction())
            throw Error{QStringLiteral("Window events cannot run inside a transaction of the %1 link")
                            .arg(link->name())};
    }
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

namespace {

/// Puts the list on its row @p row (0-based).
void seek(Query &list, int row)
{
    list.first();
    for (int i = 0; i < row; ++i)
        list.next();
}

} // namespace

void RunContext::startListPhase(Query &list, const ListPhase &phase)
{
    auto openList = [&] {
        list.close();
        if (!mayHoldRows(list))
            return;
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
}

void RunContext::runListPhase(Query &list, const ListPhase &phase)
{
    startListPhase(list, phase);
    while (!list.eof()) {
        yield();
        if (phase.progress)
            stepProgress();
        handleRow(phase.perRow);
        list.next();
    }
    list.close();
}

void RunContext::runChunkedListPhase(Query &list, const ListPhase &phase,
                                     const std::function<void(int rows)> &sendChunk)
{
    if (catalogueRowByRow || cad.con.dryRunPlan() || cad.con_externo.dryRunPlan()) {
        runListPhase(list, phase);
        return;
    }
    startListPhase(list, phase);
    const int chunk = std::max(1, catalogueChunk);
    const int total = list.rowCount();
    for (int done = 0; done < total; done += chunk) {
        yield();
        const int rows = std::min(chunk, total - done);
        seek(list, done);
        try {
            sendChunk(rows);
            for (int i = 0; phase.progress && i < rows; ++i)
                stepProgress();
        } catch (const std::exception &) {
            // The writes the chunk made are made again, unchanged.
            seek(list, done);
            for (int i = 0; i < rows; ++i, list.next()) {
                if (phase.progress)
                    stepProgress();
                handleRow(phase.perRow);
            }
        }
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
