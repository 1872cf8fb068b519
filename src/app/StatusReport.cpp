// The status report (--status) for people and for scripts: what waits on both databases and how the runs went.
// Talks to no server itself: it words what was read on the ERP server (con), the shop's and the run history.
#include "app/Reports.h"

#include "app/ReportText.h"
#include "monitor/RunMonitor.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/run/RowKinds.h"
#include "sync/verify/SyncStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrana {

namespace {

/// A pending count, "?" when unknown.
QString countText(const std::optional<int> &n)
{
    return n ? QString::number(*n) : QStringLiteral("?");
}

/// What waits of the kinds @p among picks, in the listings' order: "marcas 2, unidades ?".
QString pendingText(const SyncStatus &status, bool (*among)(const RowKindEntry &))
{
    QStringList counts;
    for (const RowKindEntry &kind : rowKindsListed())
        if (among(kind))
            counts << kind.label + u' ' + countText(status.pendingOf(kind.kind));
    return counts.join(QLatin1String(", "));
}

QJsonValue jsonCount(const std::optional<int> &n)
{
    return n ? QJsonValue{*n} : QJsonValue{};
}

QJsonObject jsonLink(const SyncStatus::Link &link)
{
    const LinkEncryption &encryption = link.encryption;
    const std::optional<TlsMode> mode = link.tlsMode;
    return QJsonObject{{QStringLiteral("reachable"), link.reachable},
                       {QStringLiteral("error"), link.reachable ? QJsonValue{} : QJsonValue{link.error}},
                       {QStringLiteral("encrypted"), encryption.encrypted},
                       {QStringLiteral("tls_version"),
                        encryption.encrypted ? QJsonValue{encryption.tlsVersion} : QJsonValue{}},
                       {QStringLiteral("tls_mode"), mode ? QJsonValue{tlsModeName(*mode)} : QJsonValue{}},
                       // Only a checked certificate proves who answers; encryption alone does not.
                       {QStringLiteral("server_identity_proved"),
                        encryption.encrypted && mode == TlsMode::Verified},
                       {QStringLiteral("login_methods"),
                        mode ? QJsonValue{QJsonArray::fromStringList(loginMethods(*mode))} : QJsonValue{}}};
}

} // namespace

QStringList statusText(const SyncStatus &s, const HistoryStatus &history)
{
    QStringList lines;
    const auto link = [](const QString &name, const SyncStatus::Link &l) {
        if (!l.reachable)
            return name + QStringLiteral(": sem conexão (") + l.error + u')';
        const LinkEncryption &e = l.encryption;
        return name + QStringLiteral(": conectado, ")
               + (e.encrypted ? QStringLiteral("criptografada (%1)").arg(e.tlsVersion)
                              : QStringLiteral("sem criptografia"));
    };
    lines << QStringLiteral("Conexões: ") + link(QStringLiteral("ERP"), s.erp) + QStringLiteral("; ")
                 + link(QStringLiteral("loja"), s.shop);
    if (s.erp.tlsMode)
        lines << QStringLiteral("TLS do ERP (SSL_I): ") + tlsModeText(*s.erp.tlsMode);
    if (s.shop.tlsMode)
        lines << QStringLiteral("TLS da loja (SSL): ") + tlsModeText(*s.shop.tlsMode);
    lines << QStringLiteral("Pendente no ERP (a enviar à loja): ")
                 + pendingText(s, [](const RowKindEntry &kind) { return kind.catalogue; });
    lines << QStringLiteral("Pendente na loja (a receber no ERP): ")
                 + pendingText(s, [](const RowKindEntry &kind) { return kind.source == RowSource::Shop; });
    lines << QStringLiteral("Situações de pedidos a enviar à loja: %1")
                 .arg(countText(s.pendingOf(RowKind::StatusPushes)));
    if (s.lastRun) {
        lines << QStringLiteral("Última sincronização: %1, %2")
                     .arg(s.lastRun->time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                          s.lastRun->ok ? QStringLiteral("sem erros") : QStringLiteral("com erros"));
        lines << QStringLiteral("  ") + s.lastRun->message;
    } else if (s.erp.reachable) {
        lines << QStringLiteral("Última sincronização: nenhuma no log de atividades");
    }
    if (history.lastSuccess.isValid())
        lines << QStringLiteral("Última sincronização concluída: %1")
                     .arg(history.lastSuccess.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    if (history.failuresInARow > 0)
        lines << QStringLiteral("Falhas seguidas: %1").arg(history.failuresInARow);
    if (history.firing)
        lines << QStringLiteral("Alerta: ativo");
    if (history.alertsQueued > 0 || !history.alertDeliveryError.isEmpty())
        lines << QStringLiteral("Entrega de alertas: %1 na fila%2")
                     .arg(history.alertsQueued)
                     .arg(history.alertDeliveryError.isEmpty() ? QString{}
                                                               : QStringLiteral("; último erro: ") + history.alertDeliveryError);
    for (const FailedRow &row : history.failedRows)
        lines << QStringLiteral("Linha com falha: ") + row.text();
    for (const QString &error : s.errors)
        lines << QStringLiteral("Erro: ") + error;
    lines << s.warnings;
    return lines;
}

QByteArray statusJson(const SyncStatus &s, const HistoryStatus &history)
{
    QJsonObject pending;
    for (const RowKindEntry &kind : rowKinds())
        pending.insert(kind.key, jsonCount(s.pendingOf(kind.kind)));
    QJsonValue lastRun;
    if (history.newest)
        lastRun = QJsonObject{{QStringLiteral("time"), utcText(history.newest->lastStarted)},
                              {QStringLiteral("ok"), history.newest->outcome == RunRecord::Outcome::Ok},
                              {QStringLiteral("outcome"), RunRecord::outcomeName(history.newest->outcome)},
                              {QStringLiteral("message"), history.newest->message}};
    else if (s.lastRun)
        lastRun = QJsonObject{{QStringLiteral("time"), s.lastRun->time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                              {QStringLiteral("ok"), s.lastRun->ok},
                              {QStringLiteral("message"), s.lastRun->message}};
    const QJsonObject root{
        {QStringLiteral("pending"), pending},
        {QStringLiteral("last_run"), lastRun},
        {QStringLiteral("links"),
         QJsonObject{{QStringLiteral("erp"), jsonLink(s.erp)}, {QStringLiteral("shop"), jsonLink(s.shop)}}},
        {QStringLiteral("errors"), QJsonArray::fromStringList(s.errors)},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(s.warnings)},
        {QStringLiteral("last_success"), history.lastSuccess.isValid() ? QJsonValue{utcText(history.lastSuccess)} : QJsonValue{}},
        {QStringLiteral("failures_in_a_row"), history.failuresInARow},
        {QStringLiteral("alert"), history.firing ? QStringLiteral("firing") : QStringLiteral("ok")},
        {QStringLiteral("failed_rows"), failedRowsJson(history.failedRows)},
        {QStringLiteral("alert_delivery"),
         QJsonObject{{QStringLiteral("queued"), history.alertsQueued},
                     {QStringLiteral("last_error"), history.alertDeliveryError.isEmpty()
                                                        ? QJsonValue{}
                                                        : QJsonValue{history.alertDeliveryError}}}},
    };
    return QJsonDocument{root}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
