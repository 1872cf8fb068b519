// The order status push: finished or sent ERP orders set their shop order's status, once.
// Reads and flags orders on the ERP server (con); writes the status on the shop server (con_externo).
#include "sync/imports/StatusPush.h"

#include "sync/imports/ImportPhases.h"
#include "sync/imports/OrderRecognition.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"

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

void walkStatusPushes(Query &list, const Settings &s, const std::function<void(const StatusPushRow &)> &handle)
{
    list.close();
    list.setParamInt(u"usuario"_s, s.usuario);
    list.setParamInt(u"empresa"_s, s.empresa);
    list.setParamInt(u"tipomovimento"_s, s.tipomovimento);
    list.open();
    for (list.first(); !list.eof(); list.next())
        handle({.erpOrder = list.asInteger(u"codigo"_s),
                .shopOrder = list.asInteger(u"id_integracao"_s),
                .due = statusToPush(s, list.asInteger(u"situacao_pedido"_s), list.asString(u"status"_s)),
                .placed = erpOrderMoment(list.value(u"data"_s), list.value(u"hora"_s))});
    list.close();
}

} // namespace

void forEachStatusPush(Cad &cad, const Settings &s, const std::function<void(const StatusPushRow &)> &handle)
{
    walkStatusPushes(cad.qsituacaopedidos, s, handle);
}

void forEachStatusPushAside(const Cad &cad, const Settings &s,
                            const std::function<void(const StatusPushRow &)> &handle)
{
    const Query &source = cad.qsituacaopedidos;
    Query list{source.connection(), source.name(), source.sql()};
    walkStatusPushes(list, s, handle);
}

void atualizasituacaopedidos(RunContext &run)
{
    Cad &cad = run.cad;
    Query &shop = cad.qauxext;
    Query &erp = cad.Qaux;
    shop.close();
    // Only the shop order placed when the ERP order says: a shop that hands out an imported id
    // again keeps the new order's status. Both sides naive local times, compared as stored.
    shop.setSql(u"update oc_order set order_status_id = :situacao  where order_id = :id and date_added = :date_added"_s);
    erp.close();
    erp.setSql(u"update pedido set sincronizado = 1 where codigo = :codigo"_s);

    forEachStatusPush(cad, run.settings, [&](const StatusPushRow &row) {
        run.countRow([&] {
            if (!row.due)
                return;
            // The shop first: should the ERP flag fail, the next run pushes the same status again.
            shop.close();
            shop.setParamInt(u"situacao"_s, *row.due);
            shop.setParamInt(u"id"_s, row.shopOrder);
            // An ERP order without a date matches no shop order: it is only flagged.
            shop.setParam(u"date_added"_s, row.placed.isValid() ? Value{row.placed} : Value{});
            shop.execute();
            crashPoint("status.pushed");
            erp.close();
            erp.setParamInt(u"codigo"_s, row.erpOrder);
            erp.execute();
            run.counts.statusPushed();
        });
    });
}

} // namespace vitrana
