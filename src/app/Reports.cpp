/*
 * Turns four results into lines for the terminal and indented JSON for scripts: the shop
 * verification, the dry run's change plan, the sync status and the local run history. None of it
 * talks to a server. Each report has a text function and a JSON function reading the same
 * structure, and small helpers in the unnamed namespace render one value, id, link, row or
 * outcome. Text lists are cut at firstRows, with a line counting what was left out, and a negative
 * firstRows shows all. JSON gives absent or unknown values as null rather than empty text.
 */
#include "app/Reports.h"

#include "data/Cad.h"
#include "data/ChangePlan.h"
#include "monitor/RunMonitor.h"
#include "sync/run/RowKinds.h"
#include "sync/verify/SyncStatus.h"
#include "sync/verify/VerifyReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vitrana {

namespace {

// The cap counts characters after line breaks are escaped, so each break takes two of the 80.
constexpr qsizetype longestText = 80;

// Renders a stored value for text reports by testing the alternatives in turn; anything not
// matched above is taken as a QDateTime. A longer text keeps its first 80 characters plus "…";
// bytes show only their size.
QString shown(const Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return QStringLiteral("NULL");
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 15);
    if (const auto *s = std::get_if<QString>(&value)) {
        QString text = *s;
        text.replace(u'\n', QLatin1String("\\n")).replace(u'\r', QLatin1String("\\r"));
        if (text.size() > longestText)
            text = text.left(longestText) + QStringLiteral("…");
        return u'"' + text + u'"';
    }
    if (const auto *b = std::get_if<QByteArray>(&value))
        return QStringLiteral("(%1 bytes)").arg(b->size());
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate);
    if (const auto *t = std::get_if<QTime>(&value))
        return t->toString(QStringLiteral("HH:mm:ss"));
    return std::get<QDateTime>(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Only the ERP connection's name gives "ERP"; any other connection is labelled "loja".
QString side(const QString &connection, const Cad &cad)
{
    return connection == cad.con.name() ? QStringLiteral("ERP") : QStringLiteral("loja");
}

// Only exactly 1 is singular: 0 gives "0 alterações", 2 gives "2 alterações".
QString plural(qsizetype n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

// The per-table tally for the plan summary, keyed by the side-prefixed name.
struct TableCounts
{
    QString name;
    qsizetype inserts{0};
    qsizetype updates{0};
    qsizetype deletes{0};
    qsizetype statements{0};
};

// One heading line with side, table and key in brackets, then one indented line per column. A
// Statement shows its raw text only.
QStringList rowLines(const ChangePlan::Entry &entry, const Cad &cad)
{
    const RowChange &c = entry.change;
    QStringList keys;
    for (const Assignment &key : c.key)
        keys << key.name + QStringLiteral(" = ") + shown(key.value);
    const QString where = side(entry.connection, cad) + u' ' + c.table
                          + (keys.isEmpty() ? QString{} : QStringLiteral(" [%1]").arg(keys.join(QLatin1String(", "))));
    QStringList lines;
    switch (c.kind) {
    case RowChange::Kind::Insert:
        lines << where + QStringLiteral(": inclusão");
        break;
    case RowChange::Kind::Update:
        lines << where + QStringLiteral(": alteração");
        break;
    case RowChange::Kind::Delete:
        lines << where + QStringLiteral(": exclusão");
        break;
    case RowChange::Kind::Statement:
        lines << side(entry.connection, cad) + QStringLiteral(" instrução: ") + c.statement;
        break;
    }
    for (const ColumnChange &column : c.columns) {
        // An insert's before side is a dash, since the row had no earlier value.
        const QString before = c.kind == RowChange::Kind::Insert ? QStringLiteral("—") : shown(column.before);
        lines << QStringLiteral("    %1: %2 → %3").arg(column.column, before, shown(column.after));
    }
    return lines;
}

// An unknown count (nullopt) prints as "?", kept apart from a real 0.
QString count(const std::optional<int> &n)
{
    return n ? QString::number(*n) : QStringLiteral("?");
}

// An unknown count becomes JSON null, never 0.
QJsonValue jsonCount(const std::optional<int> &n)
{
    return n ? QJsonValue{*n} : QJsonValue{};
}

// The error is given only for an unreachable link, and tls_version only for an encrypted one; both
// are null otherwise.
QJsonObject jsonLink(const SyncStatus::Link &link)
{
    const LinkEncryption &encryption = link.encryption;
    return QJsonObject{{QStringLiteral("reachable"), link.reachable},
                       {QStringLiteral("error"), link.reachable ? QJsonValue{} : QJsonValue{link.error}},
                       {QStringLiteral("encrypted"), encryption.encrypted},
                       {QStringLiteral("tls_version"),
                        encryption.encrypted ? QJsonValue{encryption.tlsVersion} : QJsonValue{}}};
}

// Formats in UTC for the JSON reports.
QString utcText(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// Formats in local time, day first, for the history's text lines.
QString localText(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// A failed run with a recorded step says where it stopped; without one it says "com erros". The
// empty return covers an outcome outside the three cases.
QString outcomeText(const RunRecord &r)
{
    switch (r.outcome) {
    case RunRecord::Outcome::Ok:
        return QStringLiteral("concluída");
    case RunRecord::Outcome::Failed:
        return r.stoppedAt.isEmpty() ? QStringLiteral("com erros") : QStringLiteral("interrompida em ") + r.stoppedAt;
    case RunRecord::Outcome::Stopped:
        return QStringLiteral("interrompida a pedido");
    }
    return {};
}

// The rows a run could not write, each with its kind, key and message, kept in list order.
QJsonArray jsonFailedRows(const QList<FailedRow> &rows)
{
    QJsonArray array;
    for (const FailedRow &row : rows)
        array.append(QJsonObject{{QStringLiteral("kind"), row.kind},
                                 {QStringLiteral("key"), row.key},
                                 {QStringLiteral("message"), row.message}});
    return array;
}

// A side without an id shows a dash, so ERP 12 with no shop row reads "ERP 12, loja —".
QString keys(const VerifyReport::Row &row)
{
    QStringList parts;
    parts << QStringLiteral("ERP %1").arg(row.erp ? QString::number(*row.erp) : QStringLiteral("—"));
    parts << QStringLiteral("loja %1").arg(row.shop ? QString::number(*row.shop) : QStringLiteral("—"));
    return parts.join(QLatin1String(", "));
}

// The heading may carry both a problem and the missing tables. Each differing column follows on
// its own line, with the shop's value before the expected one.
QStringList verifyRowLines(const VerifyReport::Row &row)
{
    QStringList lines;
    QString head = QStringLiteral("  ") + keys(row);
    if (!row.problem.isEmpty())
        head += QStringLiteral(": ") + row.problem;
    if (!row.missingTables.isEmpty())
        head += QStringLiteral(": ausente na loja (%1)").arg(row.missingTables.join(QLatin1String(", ")));
    lines << head;
    for (const VerifyReport::Column &column : row.columns)
        lines << QStringLiteral("      %1.%2: loja %3, esperado %4")
                     .arg(column.table, column.name, shown(column.shop), shown(column.expected));
    return lines;
}

// Numbers and text keep their JSON type, and text is not cut at 80 here. Bytes, dates and times
// fall back to their shown text, so bytes become "(n bytes)".
QJsonValue jsonValue(const Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return QJsonValue{};
    if (const auto *i = std::get_if<qint64>(&value))
        return QJsonValue{*i};
    if (const auto *d = std::get_if<double>(&value))
        return QJsonValue{*d};
    if (const auto *text = std::get_if<QString>(&value))
        return QJsonValue{*text};
    const QString text = shown(value);
    return QJsonValue{text};
}

// A missing id is null, so a script can tell "no row" from id 0.
QJsonValue jsonId(const std::optional<qint64> &id)
{
    return id ? QJsonValue{*id} : QJsonValue{};
}

// A row's problem is null when empty, while missing is always an array, empty when no table is
// absent.
QJsonObject jsonRow(const VerifyReport::Row &row)
{
    QJsonArray columns;
    for (const VerifyReport::Column &column : row.columns)
        columns << QJsonObject{{QStringLiteral("table"), column.table},
                               {QStringLiteral("column"), column.name},
                               {QStringLiteral("shop"), jsonValue(column.shop)},
                               {QStringLiteral("expected"), jsonValue(column.expected)}};
    return QJsonObject{{QStringLiteral("erp"), jsonId(row.erp)},
                       {QStringLiteral("shop"), jsonId(row.shop)},
                       {QStringLiteral("problem"), row.problem.isEmpty() ? QJsonValue{} : QJsonValue{row.problem}},
                       {QStringLiteral("missing"), QJsonArray::fromStringList(row.missingTables)},
                       {QStringLiteral("columns"), columns}};
}

} // namespace

// Writes per kind a summary line and then up to firstRows of its rows. The orphan count line
// always appears, even at 0. The last line is the verdict, and an error replaces it.
QStringList verifyText(const VerifyReport &report, int firstRows)
{
    QStringList lines;
    for (const VerifyReport::Kind &kind : report.kinds) {
        lines << QStringLiteral("%1: %2 em dia, %3 diferente(s)")
                     .arg(VerifyReport::label(kind.name))
                     .arg(kind.inStep)
                     .arg(kind.differ);
        // For example, 12 differing rows with firstRows = 10 lists 10 rows and then "… e mais 2".
        const qsizetype shownRows = firstRows < 0 ? kind.rows.size() : std::min<qsizetype>(firstRows, kind.rows.size());
        for (qsizetype i = 0; i < shownRows; ++i)
            lines << verifyRowLines(kind.rows[i]);
        if (shownRows < kind.rows.size())
            lines << QStringLiteral("  … e mais %1 (todas com --verbose)").arg(kind.rows.size() - shownRows);
    }
    lines << QStringLiteral("Órfãos na loja (código do ERP inexistente; nunca apagados): %1").arg(report.orphans.size());
    const qsizetype shownOrphans =
        firstRows < 0 ? report.orphans.size() : std::min<qsizetype>(firstRows, report.orphans.size());
    for (qsizetype i = 0; i < shownOrphans; ++i) {
        const VerifyReport::Orphan &orphan = report.orphans[i];
        lines << QStringLiteral("  %1 %2: %3").arg(VerifyReport::label(orphan.kind), orphan.table, keys(orphan.row));
    }
    if (shownOrphans < report.orphans.size())
        lines << QStringLiteral("  … e mais %1 (todos com --verbose)").arg(report.orphans.size() - shownOrphans);
    // A set error wins over inStep, since an unfinished check proves neither agreement nor
    // difference.
    if (report.error)
        lines << QStringLiteral("Conferência não concluída: %1").arg(*report.error);
    else
        lines << (report.inStep() ? QStringLiteral("ERP e loja em dia.") : QStringLiteral("ERP e loja diferem."));
    return lines;
}

// Caps rows per kind and the orphans at firstRows like the text report, but records no count of
// those left out. in_step and differ stay whole totals, so they may exceed the rows listed.
QByteArray verifyJson(const VerifyReport &report, int firstRows)
{
    QJsonObject kinds;
    for (const VerifyReport::Kind &kind : report.kinds) {
        QJsonArray rows;
        for (qsizetype i = 0; i < kind.rows.size() && (firstRows < 0 || i < firstRows); ++i)
            rows << jsonRow(kind.rows[i]);
        // Kinds are keyed by name, so a second kind with the same name would replace the first in
        // the object.
        kinds.insert(kind.name, QJsonObject{{QStringLiteral("in_step"), kind.inStep},
                                            {QStringLiteral("differ"), kind.differ},
                                            {QStringLiteral("rows"), rows}});
    }
    QJsonArray orphans;
    for (qsizetype i = 0; i < report.orphans.size() && (firstRows < 0 || i < firstRows); ++i) {
        const VerifyReport::Orphan &orphan = report.orphans[i];
        orphans << QJsonObject{{QStringLiteral("kind"), orphan.kind},
                               {QStringLiteral("table"), orphan.table},
                               {QStringLiteral("erp"), jsonId(orphan.row.erp)},
                               {QStringLiteral("shop"), jsonId(orphan.row.shop)}};
    }
    // error is null when the check finished, so scripts test it before reading kinds.
    const QJsonObject document{{QStringLiteral("kinds"), kinds},
                               {QStringLiteral("orphans"), orphans},
                               {QStringLiteral("error"), report.error ? QJsonValue{*report.error} : QJsonValue{}}};
    return QJsonDocument{document}.toJson(QJsonDocument::Indented);
}

// Tallies kinds per table in first-seen order, then lists up to firstRows entries in recorded
// order; negative means all. An empty plan returns one line and no listing.
QStringList planReport(const ChangePlan &plan, const Cad &cad, int firstRows)
{
    QList<TableCounts> tables;
    for (const ChangePlan::Entry &entry : plan.entries()) {
        const QString name = side(entry.connection, cad) + u' ' + entry.change.table;
        auto it = std::find_if(tables.begin(), tables.end(), [&](const TableCounts &t) { return t.name == name; });
        if (it == tables.end()) {
            tables << TableCounts{name};
            it = tables.end() - 1;
        }
        switch (entry.change.kind) {
        case RowChange::Kind::Insert:
            ++it->inserts;
            break;
        case RowChange::Kind::Update:
            ++it->updates;
            break;
        case RowChange::Kind::Delete:
            ++it->deletes;
            break;
        case RowChange::Kind::Statement:
            ++it->statements;
            break;
        }
    }

    QStringList lines;
    if (tables.isEmpty()) {
        lines << QStringLiteral("Simulação: nenhuma alteração a gravar.");
        return lines;
    }
    lines << QStringLiteral("Simulação: alterações que a sincronização gravaria, por tabela:");
    for (const TableCounts &t : std::as_const(tables)) {
        // Inclusions and changes always show, even at zero; deletions and statements only when
        // present.
        QString line = QStringLiteral("  %1: %2, %3")
                           .arg(t.name, plural(t.inserts, "inclusão", "inclusões"),
                                plural(t.updates, "alteração", "alterações"));
        if (t.deletes)
            line += QStringLiteral(", ") + plural(t.deletes, "exclusão", "exclusões");
        if (t.statements)
            line += QStringLiteral(", ") + plural(t.statements, "outra instrução", "outras instruções");
        lines << line;
    }
    const qsizetype total = plan.entries().size();
    // With 35 entries and firstRows = 20 the heading reads "Primeiras 20 de 35 linhas"; with
    // firstRows = -1 it reads "Linhas (35)".
    const qsizetype shownRows = firstRows < 0 ? total : std::min<qsizetype>(firstRows, total);
    if (shownRows == total)
        lines << QStringLiteral("Linhas (%1):").arg(total);
    else
        lines << QStringLiteral("Primeiras %1 de %2 linhas (todas com --verbose):").arg(shownRows).arg(total);
    for (qsizetype i = 0; i < shownRows; ++i)
        for (const QString &line : rowLines(plan.entries()[i], cad))
            lines << QStringLiteral("  ") + line;
    // The caveat is added only when an insert goes to the ERP connection, the side whose new codes
    // a dry run cannot read back.
    const bool erpInserts = std::any_of(plan.entries().cbegin(), plan.entries().cend(), [&](const auto &e) {
        return e.change.kind == RowChange::Kind::Insert && e.connection == cad.con.name();
    });
    if (erpInserts)
        lines << QStringLiteral("Observação: as leituras da simulação não veem as linhas que ela mesma incluiria; um "
                                "código que o ERP daria a uma linha nova (bairro, cidade, pedido) aparece nas linhas "
                                "seguintes como 0, e uma mesma inclusão pode aparecer mais de uma vez.");
    return lines;
}

// Gives the status as lines in a fixed order: links, pending counts each way, status pushes, last
// run, local history, then errors and warnings. The history lines appear only when they carry
// something.
QStringList statusText(const SyncStatus &s, const HistoryStatus &history)
{
    QStringList lines;
    // An unreachable link shows its error; a reachable one shows whether it is encrypted and with
    // which TLS version.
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
    // Each kind as "marcas 3", in the listings' order.
    const auto pending = [&s](bool (*among)(const RowKindEntry &)) {
        QStringList counts;
        for (const RowKindEntry &kind : rowKindsListed())
            if (among(kind))
                counts << kind.label + u' ' + count(s.pendingOf(kind.kind));
        return counts.join(QLatin1String(", "));
    };
    // The ERP side lists catalogue kinds; the shop side lists kinds whose source is the shop.
    lines << QStringLiteral("Pendente no ERP (a enviar à loja): ")
                 + pending([](const RowKindEntry &kind) { return kind.catalogue; });
    lines << QStringLiteral("Pendente na loja (a receber no ERP): ")
                 + pending([](const RowKindEntry &kind) { return kind.source == RowSource::Shop; });
    lines << QStringLiteral("Situações de pedidos a enviar à loja: %1").arg(count(s.pendingOf(RowKind::StatusPushes)));
    // The last run comes from the activity log. Its absence is reported only when the ERP link is
    // reachable, so an unreachable ERP is not read as no run at all.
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
    for (const FailedRow &row : history.failedRows)
        lines << QStringLiteral("Linha com falha: %1 %2: %3").arg(row.kind, row.key, row.message);
    for (const QString &error : s.errors)
        lines << QStringLiteral("Erro: ") + error;
    // Warnings go last, as given, without a prefix.
    lines << s.warnings;
    return lines;
}

// Pending counts cover every kind in rowKinds(), keyed by kind.key, with null when unknown.
// last_run prefers the newest local history record, with its time in UTC, over the activity log's
// entry, whose time has no zone.
QByteArray statusJson(const SyncStatus &s, const HistoryStatus &history)
{
    QJsonObject pending;
    for (const RowKindEntry &kind : rowKinds())
        pending.insert(kind.key, jsonCount(s.pendingOf(kind.kind)));
    QJsonValue lastRun;
    if (history.newest)
        lastRun = QJsonObject{{QStringLiteral("time"), utcText(history.newest->lastStarted)},
                              {QStringLiteral("ok"), history.newest->outcome == RunRecord::Outcome::Ok},
                              {QStringLiteral("message"), history.newest->message}};
    else if (s.lastRun)
        lastRun = QJsonObject{{QStringLiteral("time"), s.lastRun->time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                              {QStringLiteral("ok"), s.lastRun->ok},
                              {QStringLiteral("message"), s.lastRun->message}};
    // alert is "firing" or "ok"; last_success is null when no run has succeeded.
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
        {QStringLiteral("failed_rows"), jsonFailedRows(history.failedRows)},
    };
    return QJsonDocument{root}.toJson(QJsonDocument::Indented);
}

// Builds one line per record, or a single line for an empty list. Any record folding several runs
// is described as "sem alterações", with no separate wording for skipped runs.
QStringList historyText(const QList<RunRecord> &runs)
{
    QStringList lines;
    if (runs.isEmpty()) {
        lines << QStringLiteral("Histórico: nenhuma sincronização registrada.");
        return lines;
    }
    for (const RunRecord &r : runs) {
        // For example, runs = 3 from 10:00 to 10:20 gives "… 10:00:00 a … 10:20:00 (3 sem
        // alterações)".
        const QString when = r.runs > 1 ? QStringLiteral("%1 a %2 (%3 sem alterações)")
                                              .arg(localText(r.started), localText(r.lastStarted))
                                              .arg(r.runs)
                                        : localText(r.started);
        // The duration has one decimal, so 1234 ms shows as "1.2"; lastError is appended only to a
        // failed record that has one.
        lines << QStringLiteral("%1  %2  %3 s  enviados %4, recebidos %5, linhas com falha %6%7")
                     .arg(when, outcomeText(r))
                     .arg(QString::number(static_cast<double>(r.milliseconds) / 1000.0, 'f', 1))
                     .arg(r.rowsSent())
                     .arg(r.rowsReceived())
                     .arg(r.failedRowCount)
                     .arg(r.lastError.isEmpty() || !r.failed() ? QString{} : QStringLiteral("  (") + r.lastError + u')');
    }
    return lines;
}

// Gives every record uncapped, with times in UTC and empty texts as null; an empty list gives
// "[]".
QByteArray historyJson(const QList<RunRecord> &runs)
{
    QJsonArray array;
    for (const RunRecord &r : runs) {
        QJsonArray phases;
        for (const PhaseRows &p : r.phases)
            phases.append(QJsonObject{{QStringLiteral("phase"), p.phase},
                                      {QStringLiteral("direction"), p.direction},
                                      {QStringLiteral("rows"), p.rows}});
        array.append(QJsonObject{
            {QStringLiteral("started"), utcText(r.started)},
            {QStringLiteral("last_started"), utcText(r.lastStarted)},
            {QStringLiteral("runs"), r.runs},
            {QStringLiteral("duration_seconds"), static_cast<double>(r.milliseconds) / 1000.0},
            {QStringLiteral("outcome"), RunRecord::outcomeName(r.outcome)},
            {QStringLiteral("stopped_at"), r.stoppedAt.isEmpty() ? QJsonValue{} : QJsonValue{r.stoppedAt}},
            {QStringLiteral("last_error"), r.lastError.isEmpty() ? QJsonValue{} : QJsonValue{r.lastError}},
            {QStringLiteral("rows_sent"), r.rowsSent()},
            {QStringLiteral("rows_received"), r.rowsReceived()},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("failed_row_count"), r.failedRowCount},
            {QStringLiteral("failed_rows"), jsonFailedRows(r.failedRows)},
            {QStringLiteral("message"), r.message},
        });
    }
    return QJsonDocument{array}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
