#include "sync/imports/OrderRecognition.h"

#include "config/Settings.h"
#include "data/ManyRows.h"
#include "data/Query.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The ERP orders of some shop orders in the configured company and movement type, any status.
const QString heldInScope = u"select id_integracao, codigo, data, hora, status from pedido where id_integracao in (%1) "
    "and empresa = ? and tipomovimento = ?"_s;
/// The same for one shop order, row by row.
const QString heldOfOne = u"select codigo, data, hora, status from pedido where id_integracao = :id_integracao "
    "and empresa = :empresa and tipomovimento = :tipomovimento"_s;
/// The ERP orders of some shop orders wherever they are.
const QString heldAnywhere = u"select id_integracao, codigo, data, hora, status from pedido where id_integracao in (%1)"_s;

qint64 integerOf(const Value &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return *i;
    return 0;
}

QDate dateOf(const Value &value)
{
    if (const auto *date = std::get_if<QDate>(&value))
        return *date;
    if (const auto *moment = std::get_if<QDateTime>(&value))
        return moment->date();
    return {};
}

/// A time column, or an ERP's text column holding "hh:mm:ss"; cut to the second.
QTime timeOf(const Value &value)
{
    QTime time;
    if (const auto *t = std::get_if<QTime>(&value))
        time = *t;
    else if (const auto *text = std::get_if<QString>(&value))
        time = QTime::fromString(text->trimmed(), Qt::ISODate);
    return time.isValid() ? QTime{time.hour(), time.minute(), time.second()} : QTime{};
}

HeldOrder heldOrder(const Value &codigo, const Value &data, const Value &hora, const Value &status)
{
    const auto *text = std::get_if<QString>(&status);
    return {integerOf(codigo), dateOf(data), timeOf(hora), text ? *text : QString{}};
}

QHash<qint64, QList<HeldOrder>> byShopOrder(const ResultSet &result)
{
    QHash<qint64, QList<HeldOrder>> held;
    for (const QList<Value> &row : result.rows)
        held[integerOf(row.value(0))] << heldOrder(row.value(1), row.value(2), row.value(3), row.value(4));
    return held;
}

QString momentText(const HeldOrder &held)
{
    QString text = held.data.toString(u"dd/MM/yyyy"_s);
    if (held.hora.isValid())
        text += held.hora.toString(u" hh:mm"_s);
    return text;
}

} // namespace

QDateTime erpOrderMoment(const Value &data, const Value &hora)
{
    const QDate day = dateOf(data);
    const QTime time = timeOf(hora);
    if (!day.isValid() || !time.isValid())
        return {};
    return naiveDateTime(day, time);
}

bool placedTogether(const HeldOrder &held, const QDateTime &dateAdded)
{
    if (!dateAdded.isValid() || !held.data.isValid() || !held.hora.isValid())
        return false;
    const QTime added = dateAdded.time();
    return held.data == dateAdded.date() && held.hora == QTime{added.hour(), added.minute(), added.second()};
}

Recognition recogniseOrder(const QList<HeldOrder> &held, const QDateTime &dateAdded)
{
    if (held.isEmpty())
        return {};
    std::optional<HeldOrder> found;
    for (const HeldOrder &order : held) {
        if (!placedTogether(order, dateAdded))
            continue;
        // An open order of the shop order outweighs a cancelled one.
        if (!found || (found->status == u"C" && order.status != u"C"))
            found = order;
    }
    if (found)
        return {Recognition::Outcome::Imported, found};
    const auto latest = std::max_element(held.cbegin(), held.cend(),
                                         [](const HeldOrder &a, const HeldOrder &b) { return a.codigo < b.codigo; });
    return {Recognition::Outcome::Reused, *latest};
}

QHash<qint64, QList<HeldOrder>> heldOrders(Connection &erp, const Settings &s, const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    return byShopOrder(
        selectForIds(erp, heldInScope, ids, {}, {Value{qint64{s.empresa}}, Value{qint64{s.tipomovimento}}}));
}

QList<HeldOrder> heldOrdersOf(Query &q, const Settings &s, qint64 orderId)
{
    q.close();
    q.setSql(heldOfOne);
    q.setParamInt(u"id_integracao"_s, orderId);
    q.setParamInt(u"empresa"_s, s.empresa);
    q.setParamInt(u"tipomovimento"_s, s.tipomovimento);
    q.open();
    QList<HeldOrder> held;
    for (q.first(); !q.eof(); q.next())
        held << heldOrder(q.value(u"codigo"_s), q.value(u"data"_s), q.value(u"hora"_s), q.value(u"status"_s));
    q.close();
    return held;
}

QHash<qint64, QList<HeldOrder>> heldOrdersAnywhere(Connection &erp, const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    return byShopOrder(selectForIds(erp, heldAnywhere, ids));
}

QString cancelledOrderLine(qint64 orderId, const HeldOrder &held)
{
    return u"pedido %1 da loja: o ERP tem este pedido cancelado (código %2); não foi importado de novo"_s.arg(orderId)
        .arg(held.codigo);
}

QString reusedOrderLine(qint64 orderId, const HeldOrder &held)
{
    return u"pedido %1 da loja: número reutilizado; o ERP já tem o pedido %1 de %2 (código %3); importado como novo"_s
        .arg(QString::number(orderId), momentText(held), QString::number(held.codigo));
}

} // namespace vitrana
