// The verification's report (--verify) for people and for scripts, from what the comparison of
// both databases found; it talks to no server itself.
#include "app/Reports.h"

#include "app/ReportText.h"
#include "sync/verify/VerifyReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// Both keys of a row: "ERP 12, loja 40", a dash where there is none.
QString rowKeysText(const VerifyReport::Row &row)
{
    // A key absent on one side still leaves its place in the pair, so "ERP 12, loja —" tells at
    // once which side lacks the row.
    QStringList parts;
    parts << u"ERP %1"_s.arg(row.erp ? QString::number(*row.erp) : u"—"_s);
    parts << u"loja %1"_s.arg(row.shop ? QString::number(*row.shop) : u"—"_s);
    return parts.join(QLatin1String(", "));
}

// Builds one head line per row, indented two spaces, and then one line per differing column,
// indented six. The problem and the missing tables are each appended after their own ": ", both
// when both are set. For example, erp 12, shop 40 and missingTables {a, b} give "  ERP 12, loja
// 40: ausente na loja (a, b)".
QStringList verifyRowLines(const VerifyReport::Row &row)
{
    QStringList lines;
    QString head = u"  "_s + rowKeysText(row);
    if (!row.problem.isEmpty())
        head += u": "_s + row.problem;
    if (!row.missingTables.isEmpty())
        head += u": ausente na loja (%1)"_s.arg(row.missingTables.join(QLatin1String(", ")));
    lines << head;
    for (const VerifyReport::Column &column : row.columns)
        lines << u"      %1.%2: loja %3, esperado %4"_s.arg(column.table, column.name, valueText(column.shop),
                                                            valueText(column.expected));
    return lines;
}

// Null, integers, doubles and strings become JSON values of the same type, so scripts get numbers
// as numbers. Any other alternative of Value falls back to the text that valueText gives it, the
// same text the people's report prints.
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
    const QString text = valueText(value);
    return QJsonValue{text};
}

// A missing id becomes JSON null rather than a dropped key, so every row and orphan object carries
// both "erp" and "shop".
QJsonValue jsonId(const std::optional<qint64> &id)
{
    return id ? QJsonValue{*id} : QJsonValue{};
}

// In every row object, "problem" is null when empty, and "missing" and "columns" are always
// arrays, possibly empty.
QJsonObject jsonRow(const VerifyReport::Row &row)
{
    QJsonArray columns;
    for (const VerifyReport::Column &column : row.columns)
        columns << QJsonObject{{u"table"_s, column.table},
                               {u"column"_s, column.name},
                               {u"shop"_s, jsonValue(column.shop)},
                               {u"expected"_s, jsonValue(column.expected)}};
    return QJsonObject{{u"erp"_s, jsonId(row.erp)},
                       {u"shop"_s, jsonId(row.shop)},
                       {u"problem"_s, row.problem.isEmpty() ? QJsonValue{} : QJsonValue{row.problem}},
                       {u"missing"_s, QJsonArray::fromStringList(row.missingTables)},
                       {u"columns"_s, columns}};
}

/// The orders counted apart: the import would not take them, so they are neither missing nor marked.
QStringList ordersApartLines(const VerifyReport::OrdersApart &apart)
{
    QStringList lines;
    // Each count adds a line only when above zero, so a report with nothing set apart adds no
    // lines here.
    if (apart.beforeStart > 0)
        lines << u"  %1 pedidos anteriores a PEDIDOS_DESDE, fora da importação"_s.arg(apart.beforeStart);
    if (apart.otherLanguage > 0)
        lines << u"  %1 pedidos em outro idioma, anteriores à atualização"_s.arg(apart.otherLanguage);
    if (apart.ignoredStatus > 0)
        lines << u"  %1 pedidos em situações ignoradas (SITUACOES_IGNORADAS), fora da importação"_s.arg(
            apart.ignoredStatus);
    return lines;
}

} // namespace

// A negative firstRows lists every row. Otherwise it caps each kind's rows and, separately, the
// orphans, and each cut list gets its own "… e mais" line.
QStringList verifyText(const VerifyReport &report, int firstRows)
{
    QStringList lines;
    for (const VerifyReport::Kind &kind : report.kinds) {
        lines << u"%1: %2 em dia, %3 diferente(s)"_s.arg(VerifyReport::label(kind.name))
                     .arg(kind.inStep)
                     .arg(kind.differ);
        // For example, firstRows 5 with 8 rows shows 5 rows, and the check below adds "… e mais
        // 3".
        const qsizetype shownRows = firstRows < 0 ? kind.rows.size() : std::min<qsizetype>(firstRows, kind.rows.size());
        for (qsizetype i = 0; i < shownRows; ++i)
            lines << verifyRowLines(kind.rows[i]);
        if (shownRows < kind.rows.size())
            lines << u"  … e mais %1 (todas com --verbose)"_s.arg(kind.rows.size() - shownRows);
        // The orders set apart are listed right after the rows of the kind named "orders" and
        // under no other kind.
        if (kind.name == u"orders"_s)
            lines << ordersApartLines(report.ordersApart);
    }
    // This heading always appears and gives the full orphan count, even when the list below is
    // cut.
    lines << u"Órfãos na loja (código do ERP inexistente; nunca apagados): %1"_s.arg(report.orphans.size());
    const qsizetype shownOrphans = firstRows < 0 ? report.orphans.size()
                                                 : std::min<qsizetype>(firstRows, report.orphans.size());
    for (qsizetype i = 0; i < shownOrphans; ++i) {
        const VerifyReport::Orphan &orphan = report.orphans[i];
        lines << u"  %1 %2: %3"_s.arg(VerifyReport::label(orphan.kind), orphan.table, rowKeysText(orphan.row));
    }
    if (shownOrphans < report.orphans.size())
        lines << u"  … e mais %1 (todos com --verbose)"_s.arg(report.orphans.size() - shownOrphans);
    // An error replaces the in-step verdict, so an unfinished comparison never ends with "em dia".
    if (report.error)
        lines << u"Conferência não concluída: %1"_s.arg(*report.error);
    else
        lines << (report.inStep() ? u"ERP e loja em dia."_s : u"ERP e loja diferem."_s);
    return lines;
}

// Rows and orphans are capped by firstRows as in the text, but nothing marks the rows left out;
// "differ" still gives each kind's full count.
QByteArray verifyJson(const VerifyReport &report, int firstRows)
{
    QJsonObject kinds;
    for (const VerifyReport::Kind &kind : report.kinds) {
        QJsonArray rows;
        // The cap sits in the loop condition, so a negative firstRows never stops the loop early.
        for (qsizetype i = 0; i < kind.rows.size() && (firstRows < 0 || i < firstRows); ++i)
            rows << jsonRow(kind.rows[i]);
        kinds.insert(kind.name,
                     QJsonObject{{u"in_step"_s, kind.inStep}, {u"differ"_s, kind.differ}, {u"rows"_s, rows}});
    }
    QJsonArray orphans;
    for (qsizetype i = 0; i < report.orphans.size() && (firstRows < 0 || i < firstRows); ++i) {
        const VerifyReport::Orphan &orphan = report.orphans[i];
        orphans << QJsonObject{{u"kind"_s, orphan.kind},
                               {u"table"_s, orphan.table},
                               {u"erp"_s, jsonId(orphan.row.erp)},
                               {u"shop"_s, jsonId(orphan.row.shop)}};
    }
    const VerifyReport::OrdersApart &apart = report.ordersApart;
    // "orders_apart" always carries all three counts, zeros included, unlike the text, which drops
    // zero counts.
    const QJsonObject document{{u"kinds"_s, kinds},
                               {u"orders_apart"_s, QJsonObject{{u"before_start"_s, apart.beforeStart},
                                                               {u"other_language"_s, apart.otherLanguage},
                                                               {u"ignored_status"_s, apart.ignoredStatus}}},
                               {u"orphans"_s, orphans},
                               {u"error"_s, report.error ? QJsonValue{*report.error} : QJsonValue{}}};
    return QJsonDocument{document}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
