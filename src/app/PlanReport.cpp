// The dry run's report: what a run would write, per table and per row; it reads the plan the run
// recorded, talking to no server.
#include "app/Reports.h"

#include "app/ReportText.h"
#include "data/Cad.h"
#include "data/ChangePlan.h"
#include "sync/imports/CustomerTakeover.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The database a recorded write goes to, by its connection's name: "ERP" or "loja".
QString databaseName(const QString &connection, const Cad &cad)
{
    // Only the ERP connection's name gives "ERP"; any other name, including an unknown one, is
    // counted as "loja".
    return connection == cad.con.name() ? u"ERP"_s : u"loja"_s;
}

// Only exactly 1 takes the singular, so zero reads "0 inclusões", as Portuguese counts it.
QString plural(qsizetype n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

// The tally of one table, named "ERP <table>" or "loja <table>", so the same table name on both
// databases counts twice.
struct TableCounts
{
    QString name;
    qsizetype inserts{0};
    qsizetype updates{0};
    qsizetype deletes{0};
    qsizetype statements{0};
};

// Gives a heading line, the database, table and key assignments in brackets, then one indented
// line per changed column. A Statement entry shows only its raw statement, without table or key.
QStringList rowLines(const ChangePlan::Entry &entry, const Cad &cad)
{
    const RowChange &c = entry.change;
    QStringList keyTexts;
    for (const Assignment &key : c.key)
        keyTexts << key.name + u" = "_s + valueText(key.value);
    const QString where = databaseName(entry.connection, cad) + u' ' + c.table
                          + (keyTexts.isEmpty() ? QString{} : u" [%1]"_s.arg(keyTexts.join(QLatin1String(", "))));
    QStringList lines;
    switch (c.kind) {
    case RowChange::Kind::Insert:
        lines << where + u": inclusão"_s;
        break;
    case RowChange::Kind::Update:
        lines << where + u": alteração"_s;
        break;
    case RowChange::Kind::Delete:
        lines << where + u": exclusão"_s;
        break;
    case RowChange::Kind::Statement:
        lines << databaseName(entry.connection, cad) + u" instrução: "_s + c.statement;
        break;
    }
    for (const ColumnChange &column : c.columns) {
        // An inserted row has no earlier value, so its before side is a dash rather than NULL,
        // which would read as a stored null.
        const QString before = c.kind == RowChange::Kind::Insert ? u"—"_s : valueText(column.before);
        lines << u"    %1: %2 → %3"_s.arg(column.column, before, valueText(column.after));
    }
    return lines;
}

} // namespace

// Makes two passes over the plan. The first tallies kinds per table in first-seen order, using a
// linear search per entry. The second lists up to firstRows entries in the order they were
// recorded; a negative firstRows lists all. An empty plan gives one line and no row listing.
QStringList planReport(const ChangePlan &plan, const Cad &cad, int firstRows)
{
    QList<TableCounts> tables;
    for (const ChangePlan::Entry &entry : plan.entries()) {
        const QString name = databaseName(entry.connection, cad) + u' ' + entry.change.table;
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
        lines << u"Simulação: nenhuma alteração a gravar."_s;
        return lines;
    }
    lines << u"Simulação: alterações que a sincronização gravaria, por tabela:"_s;
    for (const TableCounts &t : std::as_const(tables)) {
        // Inclusions and changes always appear, even at zero; deletions and other statements
        // appear only when there are some.
        QString line = u"  %1: %2, %3"_s.arg(t.name, plural(t.inserts, "inclusão", "inclusões"),
                                             plural(t.updates, "alteração", "alterações"));
        if (t.deletes)
            line += u", "_s + plural(t.deletes, "exclusão", "exclusões");
        if (t.statements)
            line += u", "_s + plural(t.statements, "outra instrução", "outras instruções");
        lines << line;
    }
    const qsizetype total = plan.entries().size();
    // For example, 35 entries with firstRows = 20 shows 20 and heads them "Primeiras 20 de 35
    // linhas"; firstRows = 50 shows all 35 under "Linhas (35)".
    const qsizetype shownRows = firstRows < 0 ? total : std::min<qsizetype>(firstRows, total);
    if (shownRows == total)
        lines << u"Linhas (%1):"_s.arg(total);
    else
        lines << u"Primeiras %1 de %2 linhas (todas com --verbose):"_s.arg(shownRows).arg(total);
    for (qsizetype i = 0; i < shownRows; ++i)
        for (const QString &line : rowLines(plan.entries()[i], cad))
            lines << u"  "_s + line;
    // The count of ERP customers that would take the shop's address or phones is added only when
    // it is above zero.
    if (const int takers = plannedDetailTakers(plan, cad.con); takers > 0)
        lines << shopDetailTakersText(takers);
    // The caveat applies only when some recorded insert goes to the ERP connection; inserts only
    // on the shop side leave it out.
    const bool erpInserts = std::any_of(plan.entries().cbegin(), plan.entries().cend(), [&](const auto &e) {
        return e.change.kind == RowChange::Kind::Insert && e.connection == cad.con.name();
    });
    if (erpInserts)
        lines << u"Observação: as leituras da simulação não veem as linhas que ela mesma incluiria; um "
                 "código que o ERP daria a uma linha nova (bairro, cidade, pedido) aparece nas linhas "
                 "seguintes como 0, e uma mesma inclusão pode aparecer mais de uma vez."_s;
    return lines;
}

} // namespace vitrana
