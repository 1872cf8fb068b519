// The order import: shop orders to ERP sales orders with instalments and items, each in a transaction.
// Reads the shop server (con_externo), writes the ERP server (con), then flags the shop orders done.
#include "sync/imports/ImportPhases.h"

#include "data/Cad.h"
#include "data/SentFlag.h"
#include "data/ValueReading.h"
#include "sync/imports/ChunkFlags.h"
#include "sync/imports/ErpOrderRows.h"
#include "sync/imports/ImportFrame.h"
#include "sync/imports/OrderCustomer.h"
#include "sync/imports/OrderFilter.h"
#include "sync/imports/OrderReadAhead.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"
#include "sync/run/SaidOnce.h"
#include "sync/servers/ErpEngines.h"
#include "text/Error.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The keys of the orders on the list's page that the import may write: not those left out for
/// their status.
QList<qint64> takenOnPage(Query &list, const OrderFilter &filter);
void receiveOrder(RunContext &run, const OrderFilter &filter, OrderReadAhead &ahead, bool loose, ChunkFlags &flags);
QStringList writeOrder(RunContext &run, OrderReadAhead &ahead, bool loose, const Terms &terms, const Totals &totals);
QString editedOrderLine(qint64 orderId);
QString foreignItemsLine(const QList<ForeignItem> &foreign);

} // namespace

void receiveOrders(RunContext &run)
{
    Query &list = run.cad.qpedidos;
    OrderReadAhead ahead{run, run.options.importRowByRow};
    // An order table of the ERP has no transactions (nonTransactionalOrderTables).
    bool loose{false};
    const OrderFilter filter = orderFilter(run.settings, run.clock.now(),
                                           otherLanguagesFrom(run.cad, run.settings, run.memory, true));
    const ImportPhase phase{
        .kind = u"pedido"_s,
        .list = &list,
        .key = u"oc_order.order_id"_s,
        .flag = &orderSent(),
        .countMessage = u"Recebendo: %1 venda(s)..."_s,
        .countLabel = u"RECEBENDO VENDA(S)"_s,
        .assignParams =
            [&] {
                for (const Assignment &param : filter.params())
                    list.setParam(param.name, param.value);
            },
        .afterCount =
            [&](int count) {
                // Only a run with orders to import asks; the warning comes once per settings file.
                if (count == 0)
                    return;
                const QStringList tables = nonTransactionalOrderTables(run.cad.con);
                run.log.saidOnce().say(SaidTopic::LooseOrderTables, nonTransactionalWarning(tables));
                loose = !tables.isEmpty();
            },
        // An order left out for its status is only recognised: nothing of it is read for writing.
        .readAhead = [&](const QList<qint64> &keys) { ahead.fetch(keys, takenOnPage(list, filter)); },
        .row = [&](ChunkFlags &flags) { receiveOrder(run, filter, ahead, loose, flags); },
        // The orders the shop changed while they were imported.
        .editedLine = editedOrderLine,
        .flaggedPoint = "order.flagged",
        .countRows = false,
    };
    runImportPhase(run, phase);
    run.show(u"Sincronização concluida!"_s,
             run.isOpenCart() ? u"SINCRONIZAÇÃO DE PEDIDOS CONCLUIDA"_s : u"SINCRONIZAÇÃO CONCLUIDA"_s);
}

namespace {

/// Reads and writes the current shop order, and hands it to @p flags once its ERP rows are in.
///
/// The order's ERP rows (with a customer made for it) commit together, and only then is the shop
/// flag set, with those of the chunk's other orders: whatever instant the process dies at, the ERP
/// holds the order at most once, and an order still "N" whose ERP rows committed is found by the
/// next run (recognise()) and only flagged. An order the shop changed while it was imported keeps
/// what was imported, as it would after any later change; its flag stays "N" until that next
/// run, and the log names it once.
void receiveOrder(RunContext &run, const OrderFilter &filter, OrderReadAhead &ahead, bool loose, ChunkFlags &flags)
{
    const Query &order = run.cad.qpedidos;
    const qint64 orderId = order.asInteger(u"order_id"_s);
    const int status = static_cast<int>(order.asInteger(u"order_status_id"_s));
    const bool ignored = filter.ignoresStatus(status);

    // A commit that went through although its answer was lost leaves the order listed: it is
    // only flagged, and so is one the operator has cancelled in the ERP since.
    const Recognition known = ahead.recognise();
    // Perhaps the order, edited by the ERP's staff: neither flagged nor written twice until the
    // operator has looked.
    if (known.outcome == Recognition::Outcome::Held)
        throw Error{heldOrderLine(orderId, *known.order, ahead.side(orderId))};
    if (known.outcome == Recognition::Outcome::Imported) {
        if (loose)
            requireWholeOrder(run, orderId, known.order->codigo, ahead.items);
        if (known.order->status == u"C")
            run.log.saidOnce().sayLines(SaidTopic::CancelledOrder, {cancelledOrderLine(orderId, *known.order)});
        if (ignored)
            importedOrderInIgnoredStatus(run, orderId, status, *known.order);
        flags.add(order, false);
        return;
    }
    // Stays "N": should the shop take it out of that status while it is recent, it is imported then.
    if (ignored) {
        run.log.saidOnce().say(SaidTopic::IgnoredOrder, ignoredOrderName(orderId, status),
                               ignoredStatusLine(orderId, status));
        return;
    }
    // A zero date (which reads as NULL) gives no day for the order and its due dates.
    if (order.isNull(u"date_added"_s))
        throw Error{u"Pedido %1 da loja sem data (date_added zerada)"_s.arg(orderId)};
    // The ERP would read the item as its own product of that number, which is another one.
    if (const QList<ForeignItem> foreign = ahead.foreignItems(orderId); !foreign.isEmpty())
        throw Error{foreignItemsLine(foreign)};
    const Terms terms = run.isOpenCart() ? ahead.terms.openCart(ahead.paymentComment(orderId))
                                         : ahead.terms.wordPress();
    const Totals totals = ahead.totalsOf(orderId);

    const QStringList warnings = writeOrder(run, ahead, loose, terms, totals);
    // Logged once the new order is in: a run that fails it says nothing, the next one that
    // imports it says it, and later runs recognise it by its date.
    if (known.outcome == Recognition::Outcome::Reused)
        logLine(run.log, reusedOrderLine(orderId, *known.order));
    for (const QString &warning : warnings)
        logLine(run.log, warning);
    run.counts.orderImported();
    crashPoint("order.committed");
    if (!flags.add(order, true))
        logLine(run.log, editedOrderLine(orderId));
}

/// The current shop order's ERP rows with its customer, committed together; returns the warnings of
/// its items. Nothing stays of a failed order: its transaction rolls back, and on tables without
/// transactions (@p loose) what it wrote is deleted.
QStringList writeOrder(RunContext &run, OrderReadAhead &ahead, bool loose, const Terms &terms, const Totals &totals)
{
    Cad &cad = run.cad;
    const qint64 orderId = cad.qpedidos.asInteger(u"order_id"_s);
    const QDate orderDate = cad.qpedidos.asDateTime(u"date_added"_s).date();
    int pedido = 0;
    try {
        Transaction transaction{cad.con};
        const int cliente = orderCustomer(run, ahead.zones);
        const QList<Instalment> parcels = ahead.terms.instalments(terms, totals.amount, orderDate);
        pedido = insertOrder(run, terms, totals, cliente);
        insertInstalments(cad, pedido, parcels);
        const QList<qint64> products = insertItems(run, pedido, orderId, ahead.items);
        const QStringList warnings = itemWarnings(orderId, products, ahead.knownProducts(products));
        crashPoint("order.written");
        transaction.commit();
        return warnings;
    } catch (...) {
        // Rolled back, which undid nothing on tables without transactions.
        if (loose && pedido != 0)
            undoOrder(run, pedido);
        throw;
    }
}

QList<qint64> takenOnPage(Query &list, const OrderFilter &filter)
{
    QList<qint64> keys;
    for (int row = 0; row < list.rowCount(); ++row)
        if (!filter.ignoresStatus(static_cast<int>(integerOrZero(list.valueAt(row, u"order_status_id"_s)))))
            keys << integerOrZero(list.valueAt(row, u"order_id"_s));
    return keys;
}

/// The failing row's message of an order held for @p foreign, its items of shop products the
/// program did not make.
QString foreignItemsLine(const QList<ForeignItem> &foreign)
{
    if (foreign.size() == 1)
        return u"item '%1' é o produto %2 da loja, que não veio do ERP; o pedido fica retido até o produto ser "
               "assumido ou o pedido ser lançado à mão"_s.arg(foreign[0].name)
                   .arg(foreign[0].productId);
    QStringList items;
    for (const ForeignItem &item : foreign)
        items << u"'%1' (produto %2 da loja)"_s.arg(item.name).arg(item.productId);
    return u"itens %1 não vieram do ERP; o pedido fica retido até os produtos serem assumidos ou o pedido ser "
           "lançado à mão"_s.arg(items.join(u", "_s));
}

/// The line that names an order the shop changed while it was imported.
QString editedOrderLine(qint64 orderId)
{
    return u"Pedido %1 alterado na loja durante a importação: o ERP mantém o pedido como foi importado"_s.arg(orderId);
}

} // namespace

} // namespace vitrana
