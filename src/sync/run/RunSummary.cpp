// The run summary: what one run did per phase, what failed and how long it took; and the tally that counts it.
// Talks to no server: the tally watches the rows posted on the shop link (con_externo).
#include "sync/run/RunSummary.h"

#include "data/Connection.h"
#include "sync/run/RowKinds.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// Milliseconds as seconds with one decimal and a decimal comma: 1500 gives "1,5 s".
QString seconds(qint64 milliseconds)
{
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1).replace(u'.', u',') + u" s"_s;
}

// A catalogue kind as its label and its counts, new/updated/unchanged: added 3, updated 1 and
// unchanged 0 give the label then "3/1/0".
QString sent(const QString &name, const RunSummary::Sent &s)
{
    return u"%1 %2/%3/%4"_s.arg(name).arg(s.added).arg(s.updated).arg(s.unchanged);
}

/// Columns that only record when a row was sent, not what it holds: a row whose update changes
/// nothing else was sent again unchanged.
bool isSendStamp(const QString &table, const QString &column)
{
    // Keys are lowercase table.column, and both parts of the lookup are lowercased, so the case
    // that the change carries does not matter.
    static const QSet<QString> stamps{u"oc_product.date_modified"_s, u"oc_product.date_available"_s,
                                      u"oc_category.date_added"_s, u"oc_category.date_modified"_s};
    return stamps.contains(table.toLower() + u'.' + column.toLower());
}

} // namespace

QString stepName(RunStep step)
{
    // Steps with a row kind take its label; of the others, Connection is named "conexão" and any
    // other step "parâmetros".
    if (const RowKindEntry *kind = rowKindOfStep(step))
        return kind->label;
    return step == RunStep::Connection ? u"conexão"_s : u"parâmetros"_s;
}

QString FailedRow::text() const
{
    return kind + u' ' + key + u": "_s + message;
}

QString RunSummary::prefix()
{
    return u"Resumo da sincronização: "_s;
}

QString RunSummary::text() const
{
    QString outcome;
    // The first matching case wins: a stop request, then the step that ended the run, then failed
    // steps, then failed rows. Only the last branch writes "concluída em", which outcomeOf reads
    // as success.
    if (stopRequested) {
        outcome = u"interrompida a pedido após %1"_s.arg(seconds(milliseconds));
    } else if (stoppedAt) {
        outcome = u"interrompida em %1 após %2"_s.arg(stepName(*stoppedAt), seconds(milliseconds));
    } else if (!failedSteps.isEmpty()) {
        QStringList names;
        for (const RunStep step : failedSteps)
            names << stepName(step);
        outcome = u"concluída com erros (%1) em %2"_s.arg(names.join(QLatin1String(", ")), seconds(milliseconds));
    } else if (!failures.isEmpty()) {
        outcome = u"concluída com linhas com falha em %1"_s.arg(seconds(milliseconds));
    } else {
        outcome = u"concluída em %1"_s.arg(seconds(milliseconds));
    }
    QStringList catalogue;
    // Catalogue kinds in listed order, each reading its Sent counter through the member pointer
    // its entry holds.
    for (const RowKindEntry &kind : rowKindsListed())
        if (kind.catalogue)
            catalogue << sent(kind.label, this->*kind.sent);
    return prefix() + outcome
           + u". Enviados (novos/atualizados/sem alteração): %1; produtos ocultos "
             "desativados: %2. Recebidos: clientes novos %3, clientes atualizados %4, pedidos "
             "importados %5. "_s.arg(catalogue.join(QLatin1String(", ")))
                 .arg(hiddenSwitchedOff)
                 .arg(customersAdded)
                 .arg(customersUpdated)
                 .arg(ordersImported)
           + u"Situações enviadas: %1. Linhas com falha: %2."_s.arg(statusesPushed).arg(failedRows);
}

QString RunSummary::shortText() const
{
    // Counts switch-offs plus new and updated catalogue rows; rows sent unchanged are left out.
    int catalogue = hiddenSwitchedOff;
    for (const RowKindEntry &kind : rowKinds())
        if (kind.catalogue)
            catalogue += (this->*kind.sent).added + (this->*kind.sent).updated;
    return u"Última sincronização às %1: %2. Enviados %3, clientes %4, pedidos %5, situações %6, "
           "falhas %7."_s.arg(finished.toLocalTime().toString(u"HH:mm"_s), ok() ? u"concluída"_s : u"com erros"_s)
               .arg(catalogue)
               .arg(customersAdded + customersUpdated)
               .arg(ordersImported)
               .arg(statusesPushed)
               .arg(failedRows);
}

int RunSummary::rowsSent() const
{
    int rows = 0;
    for (const RowKindEntry &kind : rowKinds())
        if (kind.catalogue)
            rows += kind.handled(*this);
    return rows;
}

int RunSummary::rowsReceived() const
{
    int rows = 0;
    for (const RowKindEntry &kind : rowKinds())
        if (kind.source == RowSource::Shop)
            rows += kind.handled(*this);
    return rows;
}

bool RunSummary::idle() const
{
    return ok() && rowsSent() == 0 && rowsReceived() == 0 && statusesPushed == 0 && failedRows == 0;
}

std::optional<bool> RunSummary::outcomeOf(const QString &line)
{
    if (!line.startsWith(prefix()))
        return std::nullopt;
    // True only when the outcome starts with "concluída em ", so "concluída com erros" or an
    // interruption gives false.
    return line.mid(prefix().size()).startsWith(u"concluída em "_s);
}

RunTally::RunTally(const Connection &shop)
    : m_shop{shop}
{}

RunSummary::Sent *RunTally::sentOfStep()
{
    const RowKindEntry *kind = rowKindOfStep(m_step);
    // Null when the step has no row kind or its kind has no Sent counter, and endRow then counts
    // nothing for the row.
    return kind && kind->sent ? &(summary.*kind->sent) : nullptr;
}

void RunTally::beginRow()
{
    m_inRow = true;
    m_hidden = false;
    m_posts = 0;
    m_appended = 0;
    m_changed = false;
}

void RunTally::rowFailed()
{
    // Clearing the row flag makes the row's later endRow return at once, so the row counts as
    // failed only once.
    m_inRow = false;
    ++summary.failedRows;
}

void RunTally::endRow(bool failed)
{
    // Without an open row (none begun, or already failed through rowFailed) there is nothing to
    // count.
    if (!m_inRow)
        return;
    m_inRow = false;
    if (failed) {
        ++summary.failedRows;
        return;
    }
    RunSummary::Sent *sent = sentOfStep();
    if (!sent)
        return;
    // A row is new only when every post was an insert. A row posting one insert and one update has
    // 2 posts and 1 append, so it counts as updated, because the insert set the changed flag. A
    // hidden product counts only when it changed and is otherwise unchanged.
    if (m_hidden && m_changed)
        ++summary.hiddenSwitchedOff;
    else if (!m_hidden && m_posts > 0 && m_appended == m_posts)
        ++sent->added;
    else if (!m_hidden && m_changed)
        ++sent->updated;
    else
        ++sent->unchanged;
}

void RunTally::customerReceived(bool added)
{
    ++(added ? summary.customersAdded : summary.customersUpdated);
}

void RunTally::rowPosted(const Connection &connection, const RowChange &change)
{
    // Posts outside a row, or on any connection other than the shop one (compared by address), are
    // ignored.
    if (!m_inRow || &connection != &m_shop)
        return;
    ++m_posts;
    if (change.kind == RowChange::Kind::Insert) {
        ++m_appended;
        m_changed = true;
        return;
    }
    // An update changes the row only through a column that is not a send stamp: one touching only
    // oc_product.date_modified leaves it unchanged.
    for (const ColumnChange &column : change.columns)
        m_changed = m_changed || !isSendStamp(change.table, column.column);
}

} // namespace vitrana
