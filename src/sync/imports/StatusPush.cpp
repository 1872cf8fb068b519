// The order status push: finished or sent ERP orders set their shop order's status, once.
// Reads and flags orders on the ERP server (con); reads and writes the status on the shop server (con_externo).
#include "sync/imports/StatusPush.h"

#include "sync/imports/ImportPhases.h"
#include "sync/imports/ShopCancellation.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/ManyRows.h"
#include "data/SqlBuilders.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/KeysetPager.h"
#include "sync/run/RunContext.h"
#include "sync/run/SaidOnce.h"

#include <QMap>

namespace vitrana {

using namespace Qt::StringLiterals;

std::optional<int> statusToPush(const Settings &s, qint64 situacao, const QString &status)
{
    if (situacao > 0) {
        if (situacao == s.enviado)
            return s.enviadoexterno;
        return std::nullopt;
    }
    if (status == u"F")
        return s.situacaofinalizado;
    return std::nullopt;
}

namespace {

/// What the identity rule reads of the shop orders of a page, and their statuses.
const QString shopOrdersOfPage =
    u"select order_id, date_added, customer_id, email, custom_field, firstname, order_status_id from oc_order "
    "where order_id in (%1)"_s;
/// The statuses the shop orders hold once written.
const QString statusesOfOrders = u"select order_id, order_status_id from oc_order where order_id in (%1)"_s;
/// Every shop order of the list given one status: one statement a status.
const QString setStatus = u"update oc_order set order_status_id = ? where order_id in (%1)"_s;
/// The same, leaving an order the shop has cancelled since it was read (its statuses, %2, bound
/// between the status and the ids).
const QString setStatusUnlessCancelled =
    u"update oc_order set order_status_id = ? where order_status_id not in (%2) and order_id in (%1)"_s;
/// The ERP orders pushed, each only while it holds the status and situation read (no other run
/// flags them: the run lock).
const QString flagPushed = u"update pedido set sincronizado = 1 where sincronizado = 0 and status <=> ? "
                           "and situacao_pedido <=> ? and codigo in (%1)"_s;

/// How many ids go into one statement.
constexpr qsizetype piece = 1024;

void openList(Query &list, const Settings &s)
{
    list.close();
    list.setParamInt(u"usuario"_s, s.usuario);
    list.setParamInt(u"empresa"_s, s.empresa);
    list.setParamInt(u"tipomovimento"_s, s.tipomovimento);
}

/// Runs @p sql (a write whose %1 takes the ids) for @p ids in pieces, @p before bound ahead of them.
void writeInPieces(Connection &link, const QString &sql, const QList<qint64> &ids, const QList<Value> &before)
{
    for (qsizetype at = 0; at < ids.size(); at += piece)
        writeForIds(link, sql, ids.mid(at, piece), before);
}

/// The status each of the shop orders @p ids holds now.
QHash<qint64, qint64> statusesNow(Connection &shop, const QList<qint64> &ids)
{
    QHash<qint64, qint64> now;
    for (qsizetype at = 0; at < ids.size(); at += piece) {
        Query rows{shop, u"qsituacoesdaloja"_s};
        rows.load(selectForIds(shop, statusesOfOrders, ids.mid(at, piece)));
        for (rows.first(); !rows.eof(); rows.next())
            now.insert(rows.asInteger(u"order_id"_s), rows.asInteger(u"order_status_id"_s));
    }
    return now;
}

QString heldPushLine(const StatusPushRow &row, const ShopOrderSide &shop)
{
    return heldOrderLine(row.shopOrder, row.order, shop) + u"; situação não enviada"_s;
}

QString refusedPushLine(const StatusPushRow &row, int status)
{
    return u"pedido %1 da loja não ficou com a situação %2 (código %3 no ERP); situação não enviada, vai de novo na "
           "próxima sincronização"_s.arg(row.shopOrder)
               .arg(status)
               .arg(row.erpOrder);
}

/// Pushes the statuses of one page of the list. The shop is written before the ERP flags: should
/// a flag fail, the next run pushes the same status again. An order the shop has cancelled
/// (@p cancelled) keeps its status and its ERP order's flag 0: named once, it costs each run a
/// row of the read it shares with the page, and its status goes should the shop reopen it.
void pushPage(RunContext &run, OrderIdentities &identities, const QList<StatusPushRow> &rows,
              const QList<int> &cancelled)
{
    Cad &cad = run.cad;
    const QList<PushFate> fates = pushFates(cad, identities, rows, cancelled);
    QStringList lines;
    // The status each shop order is given: of the last of its ERP orders in the list's order, as
    // if each were written in turn.
    QHash<qint64, int> written;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (fates[i] == PushFate::Due)
            written.insert(rows[i].shopOrder, *rows[i].due);
        else if (fates[i] == PushFate::Held)
            lines << heldPushLine(rows[i], identities.side(rows[i].shopOrder));
        else if (fates[i] == PushFate::Gone)
            lines << goneOrderLine(rows[i]);
    }
    QMap<int, QList<qint64>> byStatus;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        byStatus[it.value()] << it.key();
    // The shop may cancel an order between the read and the write: the write leaves it too.
    const QString write = cancelled.isEmpty() ? setStatus
                                              : setStatusUnlessCancelled.arg(u"%1"_s, placeholders(cancelled.size()));
    QList<Value> guard;
    for (const int status : cancelled)
        guard << Value{qint64{status}};
    for (auto it = byStatus.cbegin(); it != byStatus.cend(); ++it)
        writeInPieces(cad.con_externo, write, it.value(), QList<Value>{Value{qint64{it.key()}}} + guard);
    crashPoint("status.pushed");
    run.yield();

    // The changed-row count cannot tell a row that held the status already from one that is not
    // there: the rows are read back. A dry run wrote nothing to read.
    const bool dryRun = cad.con_externo.dryRunPlan() != nullptr;
    const QHash<qint64, qint64> now = dryRun ? QHash<qint64, qint64>{} : statusesNow(cad.con_externo, written.keys());
    const auto holds = [&](qint64 shopOrder) {
        return dryRun || (now.contains(shopOrder) && now.value(shopOrder) == written.value(shopOrder));
    };
    // The ERP orders to flag, by the state they were read in.
    QList<std::pair<std::pair<Value, Value>, QList<qint64>>> toFlag;
    int pushed = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StatusPushRow &row = rows[i];
        PushFate fate = fates[i];
        if (fate == PushFate::Due && !holds(row.shopOrder)) {
            if (!cancelled.contains(now.value(row.shopOrder, -1))) {
                lines << refusedPushLine(row, written.value(row.shopOrder));
                continue;
            }
            fate = PushFate::Cancelled;
        }
        if (fate == PushFate::Held)
            continue;
        if (fate == PushFate::Cancelled) {
            reportShopCancellation(run, row.shopOrder, row.order);
            continue;
        }
        if (fate == PushFate::Due)
            ++pushed;
        const std::pair<Value, Value> state{row.statusRead, row.situacaoRead};
        const auto group = std::find_if(toFlag.begin(), toFlag.end(), [&](const auto &g) { return g.first == state; });
        if (group == toFlag.end())
            toFlag.append({state, {row.erpOrder}});
        else
            group->second << row.erpOrder;
    }
    for (const auto &[state, codes] : std::as_const(toFlag))
        writeInPieces(cad.con, flagPushed, codes, {state.first, state.second});
    for (int i = 0; i < pushed; ++i)
        run.counts.statusPushed();
    run.log.saidOnce().sayLines(SaidTopic::RefusedPush, lines);
}

} // namespace

StatusPushRow statusPushRow(const Settings &s, const Query &list)
{
    return {.erpOrder = list.asInteger(u"codigo"_s),
            .shopOrder = list.asInteger(u"id_integracao"_s),
            .due = statusToPush(s, list.asInteger(u"situacao_pedido"_s), list.asString(u"status"_s)),
            .order = heldOrderOf(list),
            .statusRead = list.value(u"status"_s),
            .situacaoRead = list.value(u"situacao_pedido"_s)};
}

void forEachStatusPushAside(const Cad &cad, const Settings &s, const std::function<void(const StatusPushRow &)> &handle)
{
    const Query &source = cad.qsituacaopedidos;
    Query list{source.connection(), source.name(), source.sql()};
    openList(list, s);
    list.open();
    for (list.first(); !list.eof(); list.next())
        handle(statusPushRow(s, list));
    list.close();
}

QList<PushFate> pushFates(Cad &cad, OrderIdentities &identities, const QList<StatusPushRow> &rows,
                          const QList<int> &cancelled)
{
    QList<qint64> ids;
    QHash<qint64, QList<HeldOrder>> held;
    for (const StatusPushRow &row : rows) {
        if (!held.contains(row.shopOrder))
            ids << row.shopOrder;
        held[row.shopOrder] << row.order;
    }
    QList<ShopOrderFacts> facts;
    QHash<qint64, qint64> statuses;
    for (qsizetype at = 0; at < ids.size(); at += piece) {
        Query shopRows{cad.con_externo, u"qpedidosdaloja"_s};
        shopRows.load(selectForIds(cad.con_externo, shopOrdersOfPage, ids.mid(at, piece)));
        for (shopRows.first(); !shopRows.eof(); shopRows.next()) {
            facts << shopOrderFacts(shopRows);
            statuses.insert(facts.constLast().orderId, shopRows.asInteger(u"order_status_id"_s));
        }
    }
    identities.fetch(facts, std::move(held));
    QList<PushFate> fates;
    for (const StatusPushRow &row : rows) {
        const auto status = statuses.constFind(row.shopOrder);
        fates << pushFate(status != statuses.cend() ? std::optional{identities.match(row.order, row.shopOrder)}
                                                    : std::nullopt,
                          status != statuses.cend() && cancelled.contains(*status));
    }
    return fates;
}

PushFate pushFate(std::optional<Sameness> sameness, bool cancelledInShop)
{
    if (!sameness)
        return PushFate::Gone;
    switch (*sameness) {
    case Sameness::Same:
        return cancelledInShop ? PushFate::Cancelled : PushFate::Due;
    case Sameness::Held:
        return PushFate::Held;
    case Sameness::Other:
        break;
    }
    // The shop gave the id to another order: the ERP's one is no longer there.
    return PushFate::Gone;
}

QString goneOrderLine(const StatusPushRow &row)
{
    return u"pedido %1 não existe mais na loja; situação não enviada (código %2 no ERP)"_s.arg(row.shopOrder)
        .arg(row.erpOrder);
}

void atualizasituacaopedidos(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qsituacaopedidos;
    openList(list, run.settings);
    // A page of ERP orders at a time, as the imports read the shop's: a backlog of thousands costs
    // a few statements a page on each side.
    KeysetPager pages{list, u"pedido.codigo"_s, run.options.importChunk};
    OrderIdentities identities{cad.con, cad.con_externo, run.settings.empresa};
    const QList<int> cancelled = shopCancelledStatuses(run.settings);
    for (bool more = pages.openFirst(); more; more = pages.openNext()) {
        QList<StatusPushRow> due;
        for (list.first(); !list.eof(); list.next()) {
            StatusPushRow row = statusPushRow(run.settings, list);
            // A status a harmful setting would give stays unpushed (flag 0) until the setting is
            // put right; a positive situation is the "sent" one (statusToPush).
            if (row.due
                && run.heldBy(list.asInteger(u"situacao_pedido"_s) > 0 ? HeldWork::SentPush : HeldWork::FinishedPush))
                continue;
            if (row.due)
                due << std::move(row);
        }
        run.yield();
        if (!due.isEmpty())
            run.countRow([&] { pushPage(run, identities, due, cancelled); });
    }
    list.close();
}

} // namespace vitrana
