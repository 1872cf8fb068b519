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

namespace {

/// Both keys of a row: "ERP 12, loja 40", a dash where there is none.
QString rowKeysText(const VerifyReport::Row &row)
{
    QStringList parts;
    parts << QStringLiteral("ERP %1").arg(row.erp ? QString::number(*row.erp) : QStringLiteral("—"));
    parts << QStringLiteral("loja %1").arg(row.shop ? QString::number(*row.shop) : QStringLiteral("—"));
    return parts.join(QLatin1String(", "));
}

QStringList verifyRowLines(const VerifyReport::Row &row)
{
    QStringList lines;
    QString head = QStringLiteral("  ") + rowKeysText(row);
    if (!row.problem.isEmpty())
        head += QStringLiteral(": ") + row.problem;
    if (!row.missingTables.isEmpty())
        head += QStringLiteral(": ausente na loja (%1)").arg(row.missingTables.join(QLatin1String(", ")));
    lines << head;
    for (const VerifyReport::Column &column : row.columns)
        lines << QStringLiteral("      %1.%2: loja %3, esperado %4")
                     .arg(column.table, column.name, valueText(column.shop), valueText(column.expected));
    return lines;
}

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

QJsonValue jsonId(const std::optional<qint64> &id)
{
    return id ? QJsonValue{*id} : QJsonValue{};
}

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

QStringList verifyText(const VerifyReport &report, int firstRows)
{
    QStringList lines;
    for (const VerifyReport::Kind &kind : report.kinds) {
        lines << QStringLiteral("%1: %2 em dia, %3 diferente(s)")
                     .arg(VerifyReport::label(kind.name))
                     .arg(kind.inStep)
                     .arg(kind.differ);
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
        lines << QStringLiteral("  %1 %2: %3").arg(VerifyReport::label(orphan.kind), orphan.table, rowKeysText(orphan.row));
    }
    if (shownOrphans < report.orphans.size())
        lines << QStringLiteral("  … e mais %1 (todos com --verbose)").arg(report.orphans.size() - shownOrphans);
    if (report.error)
        lines << QStringLiteral("Conferência não concluída: %1").arg(*report.error);
    else
        lines << (report.inStep() ? QStringLiteral("ERP e loja em dia.") : QStringLiteral("ERP e loja diferem."));
    return lines;
}

QByteArray verifyJson(const VerifyReport &report, int firstRows)
{
    QJsonObject kinds;
    for (const VerifyReport::Kind &kind : report.kinds) {
        QJsonArray rows;
        for (qsizetype i = 0; i < kind.rows.size() && (firstRows < 0 || i < firstRows); ++i)
            rows << jsonRow(kind.rows[i]);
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
    const QJsonObject document{{QStringLiteral("kinds"), kinds},
                               {QStringLiteral("orphans"), orphans},
                               {QStringLiteral("error"), report.error ? QJsonValue{*report.error} : QJsonValue{}}};
    return QJsonDocument{document}.toJson(QJsonDocument::Indented);
}

} // namespace vitrana
