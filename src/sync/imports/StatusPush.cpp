#include "sync/imports/StatusPush.h"

#include "sync/imports/ImportPhases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"

namespace vitrana {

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

void atualizasituacaopedidos(RunContext &run)
{
    Cad &cad = run.cad;
    const Settings &s = run.settings;
    Query &list = cad.qsituacaopedidos;
    list.close();
    list.setParamInt(QStringLiteral("usuario"), s.usuario);
    list.setParamInt(QStringLiteral("empresa"), s.empresa);
    list.setParamInt(QStringLiteral("tipomovimento"), s.tipomovimento);
    list.open();

    Query &shop = cad.qauxext;
    Query &erp = cad.Qaux;
    shop.close();
    shop.setSql(QStringLiteral("update oc_order set order_status_id = :situacao  where order_id = :id"));
    erp.close();
    erp.setSql(QStringLiteral("update pedido set sincronizado = 1 where codigo = :codigo"));

    for (list.first(); !list.eof(); list.next()) {
        run.countRow([&] {
            const std::optional<int> push = statusToPush(s, list.asInteger(QStringLiteral("situacao_pedido")),
                                                         list.asString(QStringLiteral("status")));
            if (!push)
                return;
            // The shop first: should the ERP flag fail, the next run pushes the same status again.
            shop.close();
            shop.setParamInt(QStringLiteral("situacao"), *push);
            shop.setParamInt(QStringLiteral("id"), list.asInteger(QStringLiteral("id_integracao")));
            shop.execute();
            crashPoint("status.pushed");
            erp.close();
            erp.setParamInt(QStringLiteral("codigo"), list.asInteger(QStringLiteral("codigo")));
            erp.execute();
            run.counts.statusPushed();
        });
    }
    list.close();
}

} // namespace vitrana
