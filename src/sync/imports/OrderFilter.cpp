// Which shop orders the import takes: the list's bounds, and the moment other languages are taken from.
// Reads the shop server (con_externo) and the ERP server (con) only to find that moment.
#include "sync/imports/OrderFilter.h"

#include "data/Cad.h"
#include "data/Query.h"
#include "data/SqlParams.h"
#include "data/ValueReading.h"
#include "sync/imports/OrderStartCheck.h"
#include "sync/imports/ShopCancellation.h"
#include "sync/run/RunContext.h"
#include "sync/run/RunMemory.h"

#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

const QString momentFormat = u"yyyy-MM-dd HH:mm:ss"_s;

/// A bound as the list compares it: an invalid one is the zero date, below every date_added, so
/// that an order with a zero date still reaches the import and fails there by name.
Value bound(const QDateTime &moment)
{
    return moment.isValid() ? Value{moment} : Value{u"0000-00-00 00:00:00"_s};
}

QString statusList(const QList<int> &ids)
{
    QStringList texts;
    for (const int id : ids)
        texts << QString::number(id);
    return texts.join(u',');
}

std::optional<QDateTime> recalled(RunMemory *memory)
{
    if (!memory)
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(memory->recall(otherLanguagesMemoryName), momentFormat);
    if (!moment.isValid())
        return std::nullopt;
    moment.setTimeZone(QTimeZone::utc());
    return moment;
}

} // namespace

const QString otherLanguagesMemoryName = u"pedidos_todos_os_idiomas_desde"_s;

QList<Assignment> OrderFilter::params() const
{
    return {{u"desde"_s, bound(start)},
            {u"situacaominima"_s, Value{qint64{lowestStatus}}},
            {u"ignoradas"_s, Value{statusList(ignored)}},
            {u"recentes"_s, bound(recent)},
            {u"linguagem"_s, Value{qint64{language}}},
            {u"outrosidiomas"_s, bound(otherLanguagesFrom)}};
}

bool OrderFilter::ignoresStatus(int status) const
{
    return status < lowestStatus || ignored.contains(status);
}

bool OrderFilter::cutsLanguage(int languageId, const QDateTime &dateAdded) const
{
    return otherLanguagesFrom.isValid() && languageId != language
           && (!dateAdded.isValid() || dateAdded < otherLanguagesFrom);
}

bool OrderFilter::beforeStart(const QDateTime &dateAdded) const
{
    return start.isValid() && (!dateAdded.isValid() || dateAdded < start);
}

bool OrderFilter::takes(int status, int languageId, const QDateTime &dateAdded) const
{
    return !beforeStart(dateAdded) && !cutsLanguage(languageId, dateAdded) && !ignoresStatus(status);
}

int lowestImportedStatus()
{
    return 1;
}

OrderFilter orderFilter(const Settings &settings, const QDateTime &now,
                        const std::optional<QDateTime> &otherLanguagesFrom)
{
    const OrderStart start = orderStart(settings);
    OrderFilter filter;
    filter.language = settings.linguagem;
    filter.lowestStatus = lowestImportedStatus();
    if (start.kind == OrderStart::Kind::From)
        filter.start = start.from;
    filter.ignored = ignoredOrderStatuses(settings);
    QDateTime recent = now.addDays(-std::max(0, settings.conferenciaDias));
    recent.setTimeZone(QTimeZone::utc());
    filter.recent = recent;
    if (otherLanguagesFrom)
        filter.otherLanguagesFrom = *otherLanguagesFrom;
    return filter;
}

namespace {

/// The orders the next run imports, as the list reads them (Cad::qpedidos) less those left out for
/// their status: served by the same index from the start on.
const QString waitingOrdersSelect =
    u"select count(*) as aguardando, min(date_added) as maisantigo\n"
    "from oc_order\n"
    "where sincronizado = 'N' and date_added >= :desde\n"
    "and order_status_id >= :situacaominima and find_in_set(order_status_id, :ignoradas) = 0\n"
    "and (language_id = :linguagem or date_added >= :outrosidiomas)"_s;

/// The orders left out, each in the first of these that holds it.
const QString ordersApartSelect =
    u"select\n"
    "sum(date_added < :desde) as anteriores,\n"
    "sum(date_added >= :desde and language_id <> :linguagem and date_added < :outrosidiomas) as outroidioma,\n"
    "sum(date_added >= :desde and (language_id = :linguagem or date_added >= :outrosidiomas)\n"
    "    and order_status_id >= :situacaominima and find_in_set(order_status_id, :ignoradas) > 0\n"
    "    and date_added >= :recentes) as ignoradasrecentes,\n"
    "sum(date_added >= :desde and (language_id = :linguagem or date_added >= :outrosidiomas)\n"
    "    and order_status_id >= :situacaominima and find_in_set(order_status_id, :ignoradas) > 0\n"
    "    and date_added < :recentes) as ignoradasantigas\n"
    "from oc_order where sincronizado = 'N'"_s;

/// @p q opened with those of the filter's parameters that its text names.
void openWith(Query &q, const OrderFilter &filter)
{
    const QStringList names = parseSql(q.sql()).names;
    for (const Assignment &param : filter.params())
        if (names.contains(param.name))
            q.setParam(param.name, param.value);
    q.open();
}

} // namespace

OrderCounts countOrders(Connection &shop, const OrderFilter &filter, bool apart)
{
    OrderCounts counts;
    Query waiting{shop, u"pedidosaguardando"_s, waitingOrdersSelect};
    openWith(waiting, filter);
    counts.waiting = static_cast<int>(waiting.asInteger(u"aguardando"_s));
    if (!waiting.isNull(u"maisantigo"_s))
        counts.oldest = waiting.asDateTime(u"maisantigo"_s);
    if (!apart)
        return counts;
    Query left{shop, u"pedidosforadaimportacao"_s, ordersApartSelect};
    openWith(left, filter);
    counts.beforeStart = static_cast<int>(left.asInteger(u"anteriores"_s));
    counts.otherLanguage = static_cast<int>(left.asInteger(u"outroidioma"_s));
    counts.ignoredRecent = static_cast<int>(left.asInteger(u"ignoradasrecentes"_s));
    counts.ignoredOld = static_cast<int>(left.asInteger(u"ignoradasantigas"_s));
    return counts;
}

namespace {

/// The shop server's current time, and whether the shop holds an order flagged imported: one
/// statement.
std::pair<QDateTime, bool> shopNowAndImported(Connection &shop)
{
    Query q{shop, u"pedidosimportados"_s,
            u"select now() as agora, exists(select 1 from oc_order where sincronizado = 'S') as importou"_s};
    q.open();
    QDateTime now = q.asDateTime(u"agora"_s);
    now.setTimeZone(QTimeZone::utc());
    return {now, q.asInteger(u"importou"_s) != 0};
}

/// What the memory holds for an installation that had imported nothing when a run of this process
/// asked: it cannot have imported since while PEDIDOS_DESDE stays empty.
const QString nothingImported = u"nenhum"_s;

} // namespace

std::optional<QDateTime> otherLanguagesFrom(Cad &cad, const Settings &settings, RunMemory *memory, bool keep)
{
    auto *process = dynamic_cast<KeptMemory *>(memory);
    if (orderStart(settings).kind != OrderStart::Kind::Unset) {
        // Imports may happen now: should PEDIDOS_DESDE be emptied again, the databases are asked.
        if (process && process->recall(otherLanguagesMemoryName) == nothingImported)
            process->keepHere(otherLanguagesMemoryName, QString{});
        return std::nullopt;
    }
    if (const std::optional<QDateTime> kept = recalled(memory))
        return kept;
    if (process && process->recall(otherLanguagesMemoryName) == nothingImported)
        return std::nullopt;
    const auto [now, flagged] = shopNowAndImported(cad.con_externo);
    if (!flagged && !erpHoldsImportedOrder(cad, settings)) {
        if (keep && process)
            process->keepHere(otherLanguagesMemoryName, nothingImported);
        return std::nullopt;
    }
    if (keep && memory)
        memory->remember(otherLanguagesMemoryName, now.toString(momentFormat));
    return now;
}

QString ignoredOrderName(qint64 orderId, int status)
{
    return u"pedido %1 na situação %2"_s.arg(orderId).arg(status);
}

QString ignoredStatusLine(qint64 orderId, int status)
{
    return ignoredOrderName(orderId, status)
           + u": fora da importação enquanto estiver numa situação de SITUACOES_IGNORADAS"_s;
}

void importedOrderInIgnoredStatus(RunContext &run, qint64 orderId, int status, const HeldOrder &order)
{
    if (cancelledAfterImport(shopCancelledStatuses(run.settings), status, order))
        reportShopCancellation(run, orderId, order);
}

} // namespace vitrana
