// An order the shop cancelled after its import: which statuses say so, its words, and its naming once.
// Logs on the ERP server (con); its count reads the ERP server and the shop server (con_externo).
#include "sync/imports/ShopCancellation.h"

#include "sync/imports/StatusPush.h"

#include "config/OrderScope.h"
#include "config/Settings.h"
#include "data/Cad.h"
#include "data/ManyRows.h"
#include "data/Query.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/RunContext.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The shop orders flagged as imported, placed since a moment, in one of the statuses of %1.
const QString cancelledImported = u"select order_id, date_added, customer_id, email, custom_field, firstname, "
                                  "order_status_id from oc_order where sincronizado = 'S' and date_added >= ? "
                                  "and order_status_id in (%1)"_s;

/// How many orders are recognised at once.
constexpr qsizetype piece = 1000;

} // namespace

QList<int> shopCancelledStatuses(const Settings &s)
{
    QList<int> statuses = ignoredOrderStatuses(s);
    statuses.removeAll(s.situacaofinalizado);
    // 0 there switches the "sent" push off: nothing of ours is written.
    if (s.enviado > 0)
        statuses.removeAll(s.enviadoexterno);
    return statuses;
}

bool erpOrderCancelled(const HeldOrder &erp)
{
    return erp.status == u"C";
}

bool cancelledAfterImport(const QList<int> &cancelled, qint64 shopStatus, const HeldOrder &erp)
{
    return !erpOrderCancelled(erp) && cancelled.contains(shopStatus);
}

QString shopCancellationProblem(const HeldOrder &erp)
{
    return u"cancelado na loja depois de importado; no ERP o pedido %1 está %2"_s.arg(erp.codigo)
        .arg(erp.status == u"F" ? u"finalizado"_s : u"em aberto"_s);
}

QString shopCancellationLine(qint64 shopOrder, const HeldOrder &erp)
{
    return u"pedido %1 da loja: "_s.arg(shopOrder) + shopCancellationProblem(erp);
}

QStringList sayShopCancellations(ActivityLog &log, const QStringList &lines)
{
    return log.saidOnce().sayLines(SaidTopic::ShopCancellation, lines);
}

void reportShopCancellation(RunContext &run, qint64 shopOrder, const HeldOrder &erp)
{
    if (erpOrderCancelled(erp))
        return;
    run.counts.summary.shopCancellations << sayShopCancellations(run.log, {shopCancellationLine(shopOrder, erp)});
}

QSet<qint64> shopCancellationsNow(Cad &cad, const Settings &s, const QDateTime &since)
{
    QSet<qint64> found;
    const QList<int> cancelled = shopCancelledStatuses(s);
    if (cancelled.isEmpty())
        return found;
    QList<qint64> statuses;
    for (const int status : cancelled)
        statuses << status;
    OrderIdentities identities{cad.con, cad.con_externo, s.empresa};
    Query orders{cad.con_externo, u"canceladosnaloja"_s};
    orders.load(selectForIds(cad.con_externo, cancelledImported, statuses, {Value{since}}));
    QList<ShopOrderFacts> facts;
    const auto recognise = [&] {
        identities.fetch(facts);
        for (const ShopOrderFacts &order : std::as_const(facts)) {
            const Recognition known = identities.recognise(order.orderId);
            // Read by a cancelled status already.
            if (known.outcome == Recognition::Outcome::Imported && !erpOrderCancelled(*known.order))
                found.insert(order.orderId);
        }
        facts.clear();
    };
    for (orders.first(); !orders.eof(); orders.next()) {
        facts << shopOrderFacts(orders);
        if (facts.size() >= piece)
            recognise();
    }
    if (!facts.isEmpty())
        recognise();
    orders.close();

    QList<StatusPushRow> due;
    const auto check = [&] {
        const QList<PushFate> fates = pushFates(cad, identities, due, cancelled);
        for (qsizetype i = 0; i < due.size(); ++i)
            if (fates[i] == PushFate::Cancelled && !erpOrderCancelled(due[i].order))
                found.insert(due[i].shopOrder);
        due.clear();
    };
    forEachStatusPushAside(cad, s, [&](const StatusPushRow &row) {
        if (!row.due)
            return;
        due << row;
        if (due.size() >= piece)
            check();
    });
    if (!due.isEmpty())
        check();
    return found;
}

} // namespace vitrana
