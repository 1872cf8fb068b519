#include "sync/verify/SyncStatus.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/run/ConnectionSetup.h"
#include "sync/imports/ImportPhases.h"
#include "sync/run/ListCount.h"
#include "sync/run/RunSummary.h"
#include "sync/run/SecurityWarnings.h"
#include "sync/imports/StatusPush.h"
#include "text/Error.h"

#include <functional>

namespace vitrana {

namespace {

/// ERP orders whose status the next run pushes: the push's own list and rule.
int duePushes(const Cad &cad, const Settings &s)
{
    const Query &source = cad.qsituacaopedidos;
    Query list{source.connection(), source.name(), source.sql()};
    list.setParamInt(QStringLiteral("usuario"), s.usuario);
    list.setParamInt(QStringLiteral("empresa"), s.empresa);
    list.setParamInt(QStringLiteral("tipomovimento"), s.tipomovimento);
    list.open();
    int due = 0;
    for (list.first(); !list.eof(); list.next())
        if (statusToPush(s, list.asInteger(QStringLiteral("situacao_pedido")), list.asString(QStringLiteral("status"))))
            ++due;
    return due;
}

std::optional<SyncStatus::LastRun> lastRun(Cad &cad)
{
    Query q{cad.con, QStringLiteral("ultimaexecucao"),
            QStringLiteral("select data, hora, descricao from log_monitor where descricao like :resumo "
                           "order by codigo desc limit 1")};
    q.setParamText(QStringLiteral("resumo"), RunSummary::prefix() + u'%');
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    SyncStatus::LastRun run;
    const Value hora = q.value(QStringLiteral("hora"));
    const QTime *time = std::get_if<QTime>(&hora);
    run.time = naiveDateTime(q.asDate(QStringLiteral("data")), time ? *time : QTime{0, 0});
    run.message = q.asString(QStringLiteral("descricao"));
    run.ok = RunSummary::outcomeOf(run.message).value_or(false);
    return run;
}

void connect(Connection &connection, const ServerSettings &server, const Settings &settings, SyncStatus::Link &link)
{
    try {
        connection.close();
        setUpLink(connection, server, settings);
        connection.open();
        link.reachable = true;
        link.encryption = connection.encryption();
    } catch (const std::exception &e) {
        link.error = errorText(e);
    }
}

} // namespace

void countPending(Cad &cad, const Settings &settings, SyncStatus &status)
{
    const auto read = [&status](const QString &what, const std::function<void()> &query) {
        try {
            query();
        } catch (const std::exception &e) {
            status.errors << what + QStringLiteral(": ") + errorText(e);
        }
    };
    if (status.erp.reachable) {
        read(QStringLiteral("marcas"), [&] { status.brands = countRows(cad.qmarca); });
        read(QStringLiteral("unidades"), [&] { status.units = countRows(cad.qunidade); });
        read(QStringLiteral("grupos"), [&] { status.groups = countRows(cad.qgrupo); });
        read(QStringLiteral("subgrupos"), [&] { status.subgroups = countRows(cad.qsubgrupo); });
        read(QStringLiteral("produtos"), [&] {
            status.products = countRows(cad.qproduto, {{QStringLiteral("tabela"), Value{qint64{settings.tabela}}}});
        });
        read(QStringLiteral("situações de pedidos"), [&] { status.statusPushes = duePushes(cad, settings); });
    }
    if (status.shop.reachable) {
        const QList<Assignment> language{{QStringLiteral("linguagem"), Value{qint64{settings.linguagem}}}};
        read(QStringLiteral("clientes"), [&] { status.customers = countRows(cad.qcliente_externo, language); });
        read(QStringLiteral("pedidos"), [&] {
            status.orders = countRows(cad.qpedidos, language
                                                        + QList<Assignment>{{QStringLiteral("situacaominima"),
                                                                             Value{qint64{lowestOrderStatus(settings.shopMode)}}}});
        });
    }
}

SyncStatus readSyncStatus(Cad &cad, const Settings &settings)
{
    SyncStatus status;
    connect(cad.con, settings.erp, settings, status.erp);
    connect(cad.con_externo, settings.shop, settings, status.shop);
    for (const QString &warning :
         {plainLinkWarning(cad.con, false), plainLinkWarning(cad.con_externo, true), restAddressWarning(settings)})
        if (!warning.isEmpty())
            status.warnings << warning;
    countPending(cad, settings, status);
    if (status.erp.reachable) {
        try {
            status.lastRun = lastRun(cad);
        } catch (const std::exception &e) {
            status.errors << QStringLiteral("última sincronização: ") + errorText(e);
        }
    }
    return status;
}

} // namespace vitrana
