// Where the order import starts: whether an empty PEDIDOS_DESDE must be answered before a first import.
// Reads the shop server (con_externo) and the ERP server (con); writes nothing.
#include "sync/imports/OrderStartCheck.h"

#include "config/OrderScope.h"
#include "config/Settings.h"
#include "data/Cad.h"
#include "data/Connection.h"
#include "data/ValueReading.h"
#include "sync/imports/OrderFilter.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// The index on the flag finds one such row at once.
const QByteArray shopFlaggedOrder = "select 1 from oc_order where sincronizado = 'S' limit 1";
// Through the index on id_integracao: on an ERP that never took a shop order the range is empty.
const QByteArray erpImportedOrder =
    "select 1 from pedido where id_integracao > 0 and empresa = ? and usuario = ? limit 1";
const QByteArray shopClock = "select now()";

bool anyRow(Connection &link, const QByteArray &sql, const QList<Value> &params = {})
{
    ResultSet rows;
    link.run(sql, params, &rows);
    return !rows.rows.isEmpty();
}

} // namespace

WaitingOrders waitingOrders(Connection &shop, const Settings &settings)
{
    // The import's own filter without a start: what a first run would take. Its recent window is
    // the reports' alone, so no clock is needed here.
    const OrderCounts counts = countOrders(shop, orderFilter(settings, QDateTime{}, std::nullopt), false);
    return {counts.waiting, counts.oldest};
}

bool erpHoldsImportedOrder(Cad &cad, const Settings &settings)
{
    return anyRow(cad.con, erpImportedOrder, {Value{qint64{settings.empresa}}, Value{qint64{settings.usuario}}});
}

bool databasesHoldImportedOrder(Cad &cad, const Settings &settings)
{
    return anyRow(cad.con_externo, shopFlaggedOrder) || erpHoldsImportedOrder(cad, settings);
}

OrderStartStanding orderStartStanding(Cad &cad, const Settings &settings, const std::function<bool()> &historyImported)
{
    using Kind = OrderStartStanding::Kind;
    if (orderStart(settings).kind != OrderStart::Kind::Unset)
        return {};
    if ((historyImported && historyImported()) || databasesHoldImportedOrder(cad, settings))
        return {Kind::Imported, {}};
    const WaitingOrders waiting = waitingOrders(cad.con_externo, settings);
    if (waiting.count == 0)
        return {Kind::NothingWaiting, {}};
    ResultSet now;
    cad.con_externo.run(shopClock, {}, &now);
    const QDateTime shopNow = now.rows.isEmpty() ? QDateTime{}
                                                 : dateTimeValue(now.rows.front().value(0), {u"now()", u"now()"});
    return {Kind::Unanswered, {waiting.count, waiting.oldest, shopNow}};
}

QString orderStartSuggestion()
{
    return u"PEDIDOS_DESDE está vazio: a importação de pedidos segue sem data de início, como até aqui; "
           "diga onde ela começa (PEDIDOS_DESDE=AAAA-MM-DD) para que um pedido antigo ainda marcado \"N\" "
           "nunca entre no ERP."_s;
}

} // namespace vitrana
