// The sync status: what waits on both sides and how the last run went, read without writing anything.
// Talks to the ERP server (con) and the shop server (con_externo).
#include "sync/verify/SyncStatus.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/SqlBuilders.h"
#include "data/ValueReading.h"
#include "sync/imports/CustomerTakeover.h"
#include "sync/imports/ImportPhases.h"
#include "sync/imports/OrderFilter.h"
#include "sync/imports/ShopCancellation.h"
#include "sync/imports/StatusPush.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/run/KeysetPager.h"
#include "sync/run/RowKinds.h"
#include "sync/run/RunSummary.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/ErpEngines.h"
#include "sync/servers/ExpectedIndexes.h"
#include "sync/servers/SecurityWarnings.h"
#include "sync/servers/ShopColumns.h"
#include "text/Error.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// ERP orders whose status the next run pushes: the push's own list and rule; the oldest one's
/// date into @p oldest.
int duePushes(const Cad &cad, const Settings &s, QDateTime &oldest)
{
    // Counts only rows the push marks due. A due row with no valid date is still counted but
    // cannot set @p oldest. The caller's @p oldest starts invalid, so the first dated row sets it
    // and each later one replaces it only when earlier.
    int due = 0;
    forEachStatusPushAside(cad, s, [&](const StatusPushRow &row) {
        if (!row.due)
            return;
        ++due;
        if (!row.order.data.isValid())
            return;
        // A date whose time is missing counts as placed at midnight of that date, so it sorts
        // before any timed order of the same day.
        const QDateTime placed = naiveDateTime(row.order.data, row.order.hora.isValid() ? row.order.hora : QTime{0, 0});
        if (!oldest.isValid() || placed < oldest)
            oldest = placed;
    });
    return due;
}

/// The least value of @p column among the rows of @p list with these parameters; invalid when none.
QDateTime oldestOf(const Query &list, const QString &column, const QList<Assignment> &params = {})
{
    // A new query on the list's connection and name, running the list's SQL wrapped by
    // oldestSelect around @p column. The parameters are then set on it one by one.
    Query q{list.connection(), list.name(), oldestSelect(list.sql(), column)};
    for (const Assignment &param : params)
        q.setParam(param.name, param.value);
    q.open();
    // A null result, meaning no row matched, gives an invalid date. countWaiting leaves an invalid
    // date out of status.oldest.
    return q.isNull(u"maisantigo"_s) ? QDateTime{} : q.asDateTime(u"maisantigo"_s);
}

std::optional<SyncStatus::LastRun> lastRun(Cad &cad)
{
    Query q{cad.con, u"ultimaexecucao"_s, ActivityLog::lastRowLike};
    // The trailing '%' makes the pattern match any description that starts with the run summary
    // prefix, so other log rows are passed over.
    q.setParamText(u"resumo"_s, RunSummary::prefix() + u'%');
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    SyncStatus::LastRun run;
    const QTime time = heldTime(q.value(u"hora"_s));
    // A log row whose time cannot be read is dated at midnight of its day rather than dropped.
    run.time = naiveDateTime(q.asDate(u"data"_s), time.isValid() ? time : QTime{0, 0});
    run.message = q.asString(u"descricao"_s);
    // A message whose outcome RunSummary cannot read counts as a failed run.
    run.ok = RunSummary::outcomeOf(run.message).value_or(false);
    return run;
}

/// What waits of @p kind, counted over its list with the filters its phase uses; the oldest
/// waiting row's date, for a list that dates its rows, into @p status.
int countWaiting(Cad &cad, const Settings &settings, const RowKindEntry &kind, SyncStatus &status, RunMemory *memory,
                 bool apart)
{
    // A pointer to member: each kind names which of Cad's list queries it counts over.
    const Query &list = cad.*kind.list;
    QDateTime oldest;
    int waiting = 0;
    switch (kind.kind) {
    case RowKind::Brands:
    case RowKind::Groups:
    case RowKind::Subgroups:
    case RowKind::Units:
        // Catalogue lists are counted without a date, so these kinds never get an entry in
        // status.oldest.
        return countRows(list);
    case RowKind::Products: {
        const QList<Assignment> table{{u"tabela"_s, Value{qint64{settings.tabela}}}};
        waiting = countRows(list, table);
        // The oldest date costs a second statement, so it is read only when something waits.
        if (waiting > 0)
            oldest = oldestOf(list, u"data"_s, table);
        break;
    }
    case RowKind::Customers:
        waiting = countRows(list);
        if (waiting > 0)
            oldest = oldestOf(list, u"date_added"_s);
        break;
    case RowKind::Orders: {
        // The filter is built from a fresh Clock's time, not from an injected clock.
        const OrderFilter filter = orderFilter(settings, Clock{}.now(),
                                               otherLanguagesFrom(cad, settings, memory, false));
        const OrderCounts counts = countOrders(cad.con_externo, filter, apart);
        waiting = counts.waiting;
        oldest = counts.oldest;
        // The breakdown of orders left out is stored only when asked for, since counting it reads
        // every shop order still "N".
        if (apart)
            status.ordersApart = SyncStatus::OrdersApart{.start = filter.start,
                                                         .beforeStart = counts.beforeStart,
                                                         .otherLanguage = counts.otherLanguage,
                                                         .ignoredRecent = counts.ignoredRecent,
                                                         .ignoredOld = counts.ignoredOld,
                                                         .conferenceDays = settings.conferenciaDias};
        break;
    }
    case RowKind::StatusPushes:
        waiting = duePushes(cad, settings, oldest);
        break;
    }
    // Kinds with nothing dated waiting get no entry, which matches the "missing" rule of
    // SyncStatus::oldest.
    if (oldest.isValid())
        status.oldest.insert(kind.kind, oldest);
    return waiting;
}

void connect(Connection &connection, const ServerSettings &server, const Settings &settings, SyncStatus::Link &link)
{
    try {
        openLink(connection, server, settings);
        // Reachability and encryption are recorded only after openLink returned.
        link.reachable = true;
        link.encryption = connection.encryption();
    } catch (const ConversionError &e) {
        // A setting the link cannot take: none was given to it.
        link.error = errorText(e);
        // Returning here skips the TLS mode, so tlsMode stays empty for settings the link could
        // not take. Any other failure still records the mode the settings give.
        return;
    } catch (const std::exception &e) {
        link.error = errorText(e);
    }
    link.tlsMode = connection.tls().mode;
}

} // namespace

void countPending(Cad &cad, const Settings &settings, SyncStatus &status, RunMemory *memory, bool apart)
{
    // Each count runs on its own. A failure becomes one error line labelled with the kind, and
    // that kind then gets no pending entry, because the insert never runs.
    const auto read = [&status](const QString &what, const std::function<void()> &query) {
        try {
            query();
        } catch (const std::exception &e) {
            status.errors << what + u": "_s + errorText(e);
        }
    };
    // The ERP's lists first, then the shop's, each in the listings' order.
    for (const RowSource source : {RowSource::Erp, RowSource::Shop}) {
        // An unreachable link is skipped without an error; its kinds are simply missing from
        // pending.
        if (!(source == RowSource::Erp ? status.erp : status.shop).reachable)
            continue;
        for (const RowKindEntry &kind : rowKindsListed())
            if (kind.source == source)
                read(kind.label, [&] {
                    status.pending.insert(kind.kind, countWaiting(cad, settings, kind, status, memory, apart));
                });
    }
}

std::optional<int> SyncStatus::pendingOf(RowKind kind) const
{
    const auto it = pending.constFind(kind);
    // An absent kind, never counted or failed, gives empty rather than zero.
    return it == pending.cend() ? std::nullopt : std::optional<int>{*it};
}

void countShopCancellations(Cad &cad, const Settings &settings, const QDateTime &since, SyncStatus &status)
{
    // Counting needs both the shop's orders and the ERP's pushes, so either link down leaves
    // shopCancellations empty.
    if (!status.erp.reachable || !status.shop.reachable)
        return;
    try {
        status.shopCancellations = int(shopCancellationsNow(cad, settings, since).size());
    } catch (const std::exception &e) {
        status.errors << u"cancelados na loja: "_s + errorText(e);
    }
}

SyncStatus readSyncStatus(Cad &cad, const Settings &settings, RunMemory *memory)
{
    SyncStatus status;
    // Both links are connected first. Each later read checks reachability, so one dead link does
    // not stop the other side's checks.
    connect(cad.con, settings.erp, settings, status.erp);
    connect(cad.con_externo, settings.shop, settings, status.shop);
    for (const QString &warning :
         {plainLinkWarning(cad.con, false), plainLinkWarning(cad.con_externo, true), restAddressWarning(settings)})
        if (!warning.isEmpty())
            status.warnings << warning;
    if (status.shop.reachable) {
        // Before the counts, whose own errors would only say "Unknown column".
        try {
            if (const QString missing = missingShopColumnsText(missingShopColumns(cad.con_externo)); !missing.isEmpty())
                status.errors << missing;
        } catch (const std::exception &e) {
            status.errors << u"colunas da loja: "_s + errorText(e);
        }
    }
    // With apart set, the orders left out are counted too.
    countPending(cad, settings, status, memory, true);
    const std::pair<Connection *, IndexSide> sides[]{{&cad.con, IndexSide::Erp}, {&cad.con_externo, IndexSide::Shop}};
    for (const auto &[link, side] : sides) {
        if (!(side == IndexSide::Erp ? status.erp : status.shop).reachable)
            continue;
        try {
            for (const ExpectedIndex &index : missingIndexes(*link, side))
                status.warnings << missingIndexWarning(index);
        } catch (const std::exception &e) {
            status.errors << u"índices: "_s + errorText(e);
        }
    }
    if (status.erp.reachable && status.shop.reachable) {
        try {
            // Needs both sides, since it compares ERP customers with the shop's details.
            status.shopDetailTakers = detailTakersBeforeFirstImport(cad, settings);
        } catch (const std::exception &e) {
            status.errors << u"clientes do ERP: "_s + errorText(e);
        }
    }
    SettingsFindings findings;
    // One try covers both checks, so an ERP check that throws also skips the shop check.
    try {
        if (status.erp.reachable)
            checkErpSettings(cad.con, settings, findings);
        if (status.shop.reachable)
            checkShopSettings(cad.con_externo, settings, settings.shopMode, findings);
    } catch (const std::exception &e) {
        status.errors << u"configurações: "_s + errorText(e);
    }
    // Findings are kept even after a failure, so checks completed before it still report.
    status.harmfulSettings = findings.harmful;
    status.warnings << findings.skipped.values();
    if (status.erp.reachable) {
        try {
            if (const QString loose = nonTransactionalWarning(nonTransactionalOrderTables(cad.con)); !loose.isEmpty())
                status.warnings << loose;
        } catch (const std::exception &e) {
            status.errors << u"tabelas de pedidos: "_s + errorText(e);
        }
        try {
            // The last run is read from the activity log on the ERP link, so it is only read when
            // the ERP answered.
            status.lastRun = lastRun(cad);
        } catch (const std::exception &e) {
            status.errors << u"última sincronização: "_s + errorText(e);
        }
    }
    return status;
}

} // namespace vitrana
