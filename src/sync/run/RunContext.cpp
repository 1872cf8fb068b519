// The run context: what every phase of one run shares, and the common frame of a list phase.
// Talks to the ERP server (con) and the shop server (con_externo): their lists, and the state of their links.
#include "sync/run/RunContext.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/run/FailedRowLog.h"
#include "sync/run/RowKinds.h"
#include "sync/run/RunView.h"
#include "sync/servers/RunLocks.h"
#include "text/Error.h"

using namespace Qt::StringLiterals;

namespace vitrana {

RunContext::RunContext(Cad &cad, const Settings &settings, ActivityLog &log, Clock &clock, ShopMode mode)
    : cad{cad}
    , settings{settings}
    , log{log}
    , clock{clock}
    , mode{mode}
    , counts{cad.con_externo}
    , m_lastTurnMs{clock.sinceBoot()}
{}

void RunContext::startTurns()
{
    m_lastTurnMs = clock.sinceBoot();
}

const HarmfulSetting *RunContext::heldBy(HeldWork work)
{
    if (!settingsFindings)
        return nullptr;
    const HarmfulSetting *harm = settingsFindings().holding(work);
    if (harm && !counts.summary.failedSteps.contains(counts.step())) {
        counts.summary.failedSteps << counts.step();
        counts.summary.lastError = harm->text;
    }
    return harm;
}

bool RunContext::mayHoldRows(const Query &list)
{
    if (!checkCatalogueFirst)
        return true;
    // In the listings' order, which the check's statement text has always had.
    QList<const Query *> lists;
    for (const RowKindEntry &kind : rowKindsListed())
        if (kind.catalogue)
            lists << &(cad.*kind.list);
    if (!lists.contains(&list))
        return true;
    if (!m_emptyLists) {
        // The lists' own texts, so that the check selects exactly what they would.
        QStringList held;
        for (const Query *candidate : lists)
            held << u"exists(%1) as lista%2"_s.arg(candidate->sql(), QString::number(held.size()));
        Query check{cad.con, u"qcatalogo"_s, u"select "_s + held.join(u",\n"_s)};
        check.setParamInt(u"tabela"_s, settings.tabela);
        QSet<const Query *> empty;
        try {
            check.open();
            for (qsizetype i = 0; i < lists.size(); ++i)
                if (check.asInteger(u"lista%1"_s.arg(i)) == 0)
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
            throw Error{u"Window events cannot run inside a transaction of the %1 link"_s.arg(link->name())};
    }
    log.view().processPendingEvents();
    // A session left idle that long may have been ended by its server, and its lock taken by
    // another run since: the rows read before the pause would then overwrite newer ones.
    const qint64 turnMs = clock.sinceBoot();
    if (locks && turnMs - m_lastTurnMs > pauseLimitMs)
        locks->confirmAll();
    m_lastTurnMs = turnMs;
    // Whatever the events did to the links, the run goes on only under its locks.
    if (lockLost())
        throw Error{u"Conexão %1 interrompida: a trava da sincronização se perdeu com a sessão"_s.arg(
            locks->lostLink()->caption())};
}

bool RunContext::lockLost() const
{
    return locks && locks->lost();
}

bool RunContext::linkBroken() const
{
    return cad.con.isLost() || cad.con_externo.isLost() || lockLost();
}

void RunContext::isolateRow(const QString &kind, const QString &key, const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        // A fault of the whole server (a right, a table, space) would fail every row alike: the
        // phase fails instead, so that the run is recorded as failed and the alerts fire.
        if (linkBroken() || isServerFault(e))
            throw;
        const FailedRow row{kind, key, errorText(e)};
        counts.rowFailed();
        counts.summary.failures << row;
        if (failedRowLog)
            failedRowLog->failed(row);
        else
            logLine(log, row.text());
        return;
    }
    if (failedRowLog)
        failedRowLog->succeeded(kind, key);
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

void RunContext::startListPhase(Query &list, const ListPhase &phase, const std::function<int()> &open)
{
    int total = 0;
    auto openList = [&] {
        list.close();
        if (!mayHoldRows(list))
            return;
        if (phase.assignParams)
            phase.assignParams();
        total = open();
    };
    if (phase.listBeforeMessage)
        openList();
    show(phase.message, phase.label);
    if (isOpenCart())
        yield();
    if (!phase.listBeforeMessage)
        openList();
    if (phase.progress)
        setProgress(0, total);
}

void RunContext::runListPhase(Query &list, const ListPhase &phase)
{
    startListPhase(list, phase, [&] {
        list.open();
        list.first();
        return list.rowCount();
    });
    while (!list.eof()) {
        yield();
        if (phase.progress)
            stepProgress();
        countRow(phase.perRow);
        list.next();
    }
    list.close();
}

void RunContext::countRow(const std::function<void()> &work)
{
    counts.beginRow();
    try {
        work();
    } catch (const std::exception &) {
        counts.endRow(true);
        throw;
    }
    counts.endRow(false);
}

} // namespace vitrana
