// The status report (--status) for people and for scripts: what waits on both databases and how the runs went.
// Talks to no server itself: it words what was read on the ERP server (con), the shop's and the run history.
#include "app/Reports.h"

#include "app/ReportText.h"
#include "config/OrderScope.h"
#include "monitor/RunMonitor.h"
#include "sync/run/RowKinds.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/verify/SyncStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// A pending count, "?" when unknown.
QString countText(const std::optional<int> &n)
{
    // An empty optional prints "?", so a count that is unknown is never mistaken for zero rows
    // waiting.
    return n ? QString::number(*n) : u"?"_s;
}

/// What waits of the kinds @p among picks, in the listings' order: "marcas 2, unidades ?".
QString pendingText(const SyncStatus &status, bool (*among)(const RowKindEntry &))
{
    QStringList counts;
    // Walks the listed kinds in their fixed order and keeps those the predicate picks, so both
    // pending lines share one order; when the predicate picks none the result is an empty string.
    for (const RowKindEntry &kind : rowKindsListed())
        if (among(kind))
            counts << kind.label + u' ' + countText(status.pendingOf(kind.kind));
    return counts.join(QLatin1String(", "));
}

/// The oldest row waiting in each list that dates its rows, in the listings' order: "pedidos
/// 03/04/2021 10:15"; empty when none waits.
QString oldestText(const SyncStatus &status)
{
    QStringList dates;
    // Kinds with no entry in status.oldest are skipped, so a kind that does not date its rows, or
    // has nothing waiting, adds no part.
    for (const RowKindEntry &kind : rowKindsListed())
        if (const auto it = status.oldest.constFind(kind.kind); it != status.oldest.cend())
            dates << kind.label + u' ' + it->toString(u"dd/MM/yyyy HH:mm"_s);
    return dates.join(QLatin1String(", "));
}

/// The lines that count the shop orders the import leaves out, those before the start with
/// @p withStart.
QStringList ordersApartText(const SyncStatus::OrdersApart &apart, bool withStart)
{
    QStringList lines;
    // The before-start line needs a start date or a nonzero count, so a zero count with no start
    // date adds no line.
    if (withStart && (apart.start.isValid() || apart.beforeStart > 0))
        lines << u"%1 pedidos anteriores a %2, fora da importação"_s.arg(apart.beforeStart)
                     .arg(orderStartText(apart.start));
    if (apart.otherLanguage > 0)
        lines << u"%1 pedidos em outro idioma, anteriores à atualização"_s.arg(apart.otherLanguage);
    // Recent and old ignored orders share one line that opens with their sum: 3 recent and 5 old
    // give "8 pedidos … 3 dos últimos N dias … e 5 mais antigos", with N taken from
    // conferenceDays.
    if (apart.ignoredRecent + apart.ignoredOld > 0)
        lines << u"%1 pedidos em situações ignoradas (SITUACOES_IGNORADAS), fora da importação: %2 dos últimos %3 "
                 "dias, conferidos a cada sincronização, e %4 mais antigos, que as sincronizações não leem mais"_s
                     .arg(apart.ignoredRecent + apart.ignoredOld)
                     .arg(apart.ignoredRecent)
                     .arg(apart.conferenceDays)
                     .arg(apart.ignoredOld);
    return lines;
}

QJsonValue jsonCount(const std::optional<int> &n)
{
    // A missing count becomes JSON null, so the key is still present and scripts can tell an
    // unknown count from zero.
    return n ? QJsonValue{*n} : QJsonValue{};
}

QJsonObject jsonLink(const SyncStatus::Link &link)
{
    const LinkEncryption &encryption = link.encryption;
    const std::optional<TlsMode> mode = link.tlsMode;
    // error is null while the link is reachable, tls_version is null when the link is not
    // encrypted, and tls_mode and login_methods are null when the mode is unknown.
    return QJsonObject{{u"reachable"_s, link.reachable},
                       {u"error"_s, link.reachable ? QJsonValue{} : QJsonValue{link.error}},
                       {u"encrypted"_s, encryption.encrypted},
                       {u"tls_version"_s, encryption.encrypted ? QJsonValue{encryption.tlsVersion} : QJsonValue{}},
                       {u"tls_mode"_s, mode ? QJsonValue{tlsModeName(*mode)} : QJsonValue{}},
                       // Only a checked certificate proves who answers; encryption alone does not.
                       {u"server_identity_proved"_s, encryption.encrypted && mode == TlsMode::Verified},
                       {u"login_methods"_s,
                        mode ? QJsonValue{QJsonArray::fromStringList(loginMethods(*mode))} : QJsonValue{}}};
}

/// What each held work is called in the JSON status.
QString heldName(HeldWork work)
{
    // Each enumerator returns inside the switch; the empty string after it is reached only for a
    // value outside these four.
    switch (work) {
    case HeldWork::ProductUpload:
        return u"product_upload"_s;
    case HeldWork::Descriptions:
        return u"descriptions"_s;
    case HeldWork::FinishedPush:
        return u"finished_status_push"_s;
    case HeldWork::SentPush:
        return u"sent_status_push"_s;
    }
    return {};
}

QJsonArray harmfulJson(const QList<HarmfulSetting> &harmful)
{
    QJsonArray out;
    // One object per harmful setting, in the order of the list.
    for (const HarmfulSetting &harm : harmful)
        out << QJsonObject{{u"key"_s, harm.key}, {u"held"_s, heldName(harm.held)}, {u"message"_s, harm.text}};
    return out;
}

} // namespace

QStringList orderSplitText(const SyncStatus &status)
{
    // When the shop was not counted there is nothing to split, so the dry run prints no order
    // lines.
    if (!status.ordersApart)
        return {};
    const SyncStatus::OrdersApart &apart = *status.ordersApart;
    const QString waiting = countText(status.pendingOf(RowKind::Orders));
    QStringList lines;
    // With a start date the line gives both what the run takes and what it leaves before that
    // date; without one, only the waiting count shows.
    if (apart.start.isValid())
        lines << u"Pedidos da loja: %1 a partir de %2, a importar; %3 anteriores, fora da importação"_s
                     .arg(waiting, orderStartText(apart.start), QString::number(apart.beforeStart));
    else
        lines << u"Pedidos da loja: %1 a importar, sem data de início (PEDIDOS_DESDE)"_s.arg(waiting);
    // withStart is false because the first line already gave the before-start count, and the
    // remaining reasons are indented beneath it.
    for (const QString &line : ordersApartText(apart, false))
        lines << u"  "_s + line;
    return lines;
}

QStringList statusText(const SyncStatus &s, const HistoryStatus &history)
{
    QStringList lines;
    // A link reads as its connection error when unreachable, otherwise as connected with its
    // encryption state and TLS version.
    const auto link = [](const QString &name, const SyncStatus::Link &l) {
        if (!l.reachable)
            return name + u": sem conexão ("_s + l.error + u')';
        const LinkEncryption &e = l.encryption;
        return name + u": conectado, "_s
               + (e.encrypted ? u"criptografada (%1)"_s.arg(e.tlsVersion) : u"sem criptografia"_s);
    };
    lines << u"Conexões: "_s + link(u"ERP"_s, s.erp) + u"; "_s + link(u"loja"_s, s.shop);
    // Each TLS mode line is added only when that link's mode is known.
    if (s.erp.tlsMode)
        lines << u"TLS do ERP (SSL_I): "_s + tlsModeText(*s.erp.tlsMode);
    if (s.shop.tlsMode)
        lines << u"TLS da loja (SSL): "_s + tlsModeText(*s.shop.tlsMode);
    // The ERP side lists the catalogue kinds and the shop side lists the kinds whose rows come
    // from the shop; status pushes get a line of their own after these.
    lines << u"Pendente no ERP (a enviar à loja): "_s
                 + pendingText(s, [](const RowKindEntry &kind) { return kind.catalogue; });
    lines << u"Pendente na loja (a receber no ERP): "_s
                 + pendingText(s, [](const RowKindEntry &kind) { return kind.source == RowSource::Shop; });
    lines << u"Situações de pedidos a enviar à loja: %1"_s.arg(countText(s.pendingOf(RowKind::StatusPushes)));
    if (const QString oldest = oldestText(s); !oldest.isEmpty())
        lines << u"Pendentes mais antigos: "_s + oldest;
    if (s.ordersApart)
        lines << ordersApartText(*s.ordersApart, true);
    // The cancellation line shows whenever the shop was counted, even at zero, and the --verify
    // hint is added only when at least one order waits.
    if (s.shopCancellations)
        lines << u"Pedidos cancelados na loja depois de importados, ainda não cancelados no ERP: %1%2"_s
                     .arg(*s.shopCancellations)
                     .arg(*s.shopCancellations > 0 ? u" (veja --verify)"_s : QString{});
    if (s.shopDetailTakers)
        lines << shopDetailTakersText(*s.shopDetailTakers);
    if (s.lastRun) {
        lines << u"Última sincronização: %1, %2"_s.arg(s.lastRun->time.toString(u"dd/MM/yyyy HH:mm:ss"_s),
                                                       s.lastRun->ok ? u"sem erros"_s : u"com erros"_s);
        lines << u"  "_s + s.lastRun->message;
    } else if (s.erp.reachable) {
        lines << u"Última sincronização: nenhuma no log de atividades"_s;
    }
    // People see the last success in local time, while the JSON gives it as UTC text.
    if (history.lastSuccess.isValid())
        lines << u"Última sincronização concluída: %1"_s.arg(
            history.lastSuccess.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s));
    if (history.failuresInARow > 0)
        lines << u"Falhas seguidas: %1"_s.arg(history.failuresInARow);
    if (history.firing)
        lines << u"Alerta: ativo"_s;
    // Shown when alerts wait or the last delivery failed: 2 queued and no error give "Entrega de
    // alertas: 2 na fila".
    if (history.alertsQueued > 0 || !history.alertDeliveryError.isEmpty())
        lines << u"Entrega de alertas: %1 na fila%2"_s.arg(history.alertsQueued)
                     .arg(history.alertDeliveryError.isEmpty() ? QString{}
                                                               : u"; último erro: "_s + history.alertDeliveryError);
    for (const FailedRow &row : history.failedRows)
        lines << u"Linha com falha: "_s + row.text();
    for (const HarmfulSetting &harm : s.harmfulSettings)
        lines << u"Configuração nociva: "_s + harm.text;
    for (const QString &error : s.errors)
        lines << u"Erro: "_s + error;
    // Warnings go last, already worded, with no prefix.
    lines << s.warnings;
    return lines;
}

QByteArray statusJson(const SyncStatus &s, const HistoryStatus &history)
{
    QJsonObject pending;
    // Unlike the text, which uses the listed kinds, the JSON walks rowKinds(), and every kind gets
    // a key, null when its count is unknown.
    for (const RowKindEntry &kind : rowKinds())
        pending.insert(kind.key, jsonCount(s.pendingOf(kind.kind)));
    QJsonObject oldest;
    // Kinds without a dated oldest row are left out of oldest_pending instead of being set to
    // null; these dates carry no zone, unlike the utcText values.
    for (const RowKindEntry &kind : rowKinds())
        if (const auto it = s.oldest.constFind(kind.kind); it != s.oldest.cend())
            oldest.insert(kind.key, it->toString(u"yyyy-MM-ddTHH:mm:ss"_s));
    QJsonValue ordersApart;
    // orders_apart keeps its default null value when the shop was not counted.
    if (const std::optional<SyncStatus::OrdersApart> &apart = s.ordersApart)
        ordersApart = QJsonObject{
            {u"start"_s,
             apart->start.isValid() ? QJsonValue{apart->start.toString(u"yyyy-MM-ddTHH:mm:ss"_s)} : QJsonValue{}},
            {u"before_start"_s, apart->beforeStart},
            {u"other_language"_s, apart->otherLanguage},
            {u"ignored_status_recent"_s, apart->ignoredRecent},
            {u"ignored_status_old"_s, apart->ignoredOld},
        };
    QJsonValue lastRun;
    // The run history takes precedence over the activity log: its record adds the outcome name and
    // a UTC time, while the log's entry has no outcome and its time carries no zone.
    if (history.newest)
        lastRun = QJsonObject{{u"time"_s, utcText(history.newest->lastStarted)},
                              {u"ok"_s, history.newest->outcome == RunRecord::Outcome::Ok},
                              {u"outcome"_s, RunRecord::outcomeName(history.newest->outcome)},
                              {u"message"_s, history.newest->message}};
    else if (s.lastRun)
        lastRun = QJsonObject{{u"time"_s, s.lastRun->time.toString(u"yyyy-MM-ddTHH:mm:ss"_s)},
                              {u"ok"_s, s.lastRun->ok},
                              {u"message"_s, s.lastRun->message}};
    const QJsonObject root{
        {u"pending"_s, pending},
        {u"oldest_pending"_s, oldest},
        {u"orders_apart"_s, ordersApart},
        {u"cancelled_in_shop"_s, jsonCount(s.shopCancellations)},
        {u"shop_detail_takers"_s, jsonCount(s.shopDetailTakers)},
        {u"last_run"_s, lastRun},
        {u"links"_s, QJsonObject{{u"erp"_s, jsonLink(s.erp)}, {u"shop"_s, jsonLink(s.shop)}}},
        {u"errors"_s, QJsonArray::fromStringList(s.errors)},
        {u"warnings"_s, QJsonArray::fromStringList(s.warnings)},
        {u"harmful_settings"_s, harmfulJson(s.harmfulSettings)},
        {u"last_success"_s, history.lastSuccess.isValid() ? QJsonValue{utcText(history.lastSuccess)} : QJsonValue{}},
        {u"failures_in_a_row"_s, history.failuresInARow},
        {u"alert"_s, history.firing ? u"firing"_s : u"ok"_s},
        {u"failed_rows"_s, failedRowsJson(history.failedRows)},
        {u"alert_delivery"_s,
         QJsonObject{{u"queued"_s, history.alertsQueued},
                     {u"last_error"_s,
                      history.alertDeliveryError.isEmpty() ? QJsonValue{} : QJsonValue{history.alertDeliveryError}}}},
    };
    // QJsonObject keeps its keys sorted, so the printed document lists them alphabetically rather
    // than in the order written above.
    return QJsonDocument{root}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
