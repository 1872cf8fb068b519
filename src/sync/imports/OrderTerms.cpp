// The payment terms of shop orders: the form and condition an order's comment names, and its instalments.
// Reads the payment conditions on the ERP server (con); the money split itself talks to no server.
#include "sync/imports/OrderTerms.h"

#include "data/Cad.h"
#include "sync/imports/PaymentComment.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The company's active conditions and their number of lines, in the order `qcondicoes` gives.
QList<std::pair<int, qint64>> activeConditions(RunContext &run)
{
    Query &q = run.cad.qcondicoes;
    q.close();
    q.setParamInt(u"empresa"_s, run.settings.empresa);
    q.open();
    QList<std::pair<int, qint64>> out;
    for (q.first(); !q.eof(); q.next())
        out << std::pair{static_cast<int>(q.asInteger(u"codigo"_s)), q.asInteger(u"qtde"_s)};
    q.close();
    return out;
}

/// The periods of the lines of condition @p condicao, in their order.
QList<qint64> conditionPeriods(Cad &cad, int condicao)
{
    Query &q = cad.Qaux;
    q.close();
    q.setSql(u"select * from items_condicao where condicao= :condicao order by ordem"_s);
    q.setParamInt(u"condicao"_s, condicao);
    q.open();
    QList<qint64> periods;
    for (q.first(); !q.eof(); q.next())
        periods << q.asInteger(u"periodo"_s);
    q.close();
    return periods;
}

} // namespace

OrderTerms::OrderTerms(RunContext &run, bool rowByRow)
    : m_run{run}
    , m_rowByRow{rowByRow}
{}

void OrderTerms::startPage()
{
    m_conditions.reset();
    m_periods.clear();
}

Terms OrderTerms::openCart(const QString &comment)
{
    const PaymentComment payment = PaymentComment::parse(comment);
    const Query &p = m_run.cad.qparametros;
    // The parameters row's codes are read as text: an empty one fails the conversion.
    const auto code = [&p](const char *column) { return toIntStrict(p.asString(QLatin1String(column))); };

    if (payment.paymentLine.contains(u"Boleto"_s))
        return {code("boleto"), code("condicao"), true};
    if (payment.paymentLine.contains(u"Cartão"_s)) {
        Terms terms{code("cartao_avista"), 0, true};
        // Without an instalment line (or a number in it) the default condition applies.
        const std::optional<int> lines = payment.instalments();
        std::optional<int> plan;
        if (lines)
            plan = conditionWithLines(*lines);
        terms.condicao = plan ? *plan : code("condicao");
        return terms;
    }
    // The run names the order before the message.
    if (payment.paymentLine.isEmpty())
        throw Error{u"sem linha \"Forma de pagamento\" no histórico"_s};
    // The line is shop text of any length; the log row must still take the message.
    throw Error{u"forma de pagamento não reconhecida: \"%1\""_s.arg(payment.paymentLine.left(200))};
}

Terms OrderTerms::wordPress() const
{
    const Query &p = m_run.cad.qparametros;
    return {static_cast<int>(p.asInteger(u"deposito"_s)), static_cast<int>(p.asInteger(u"condicao"_s)), false};
}

QList<Instalment> OrderTerms::instalments(const Terms &terms, double amount, const QDate &orderDate)
{
    if (!terms.followPlan)
        return instalmentPlan(amount, orderDate, {});
    return instalmentPlan(amount, orderDate, periods(terms.condicao));
}

const QList<std::pair<int, qint64>> &OrderTerms::conditions()
{
    // Row by row each order reads them again.
    if (m_rowByRow || !m_conditions)
        m_conditions = activeConditions(m_run);
    return *m_conditions;
}

const QList<qint64> &OrderTerms::periods(int condicao)
{
    if (m_rowByRow || !m_periods.contains(condicao))
        m_periods[condicao] = conditionPeriods(m_run.cad, condicao);
    return m_periods[condicao];
}

std::optional<int> OrderTerms::conditionWithLines(int lines)
{
    for (const auto &[codigo, qtde] : conditions()) {
        if (qtde == lines)
            return codigo;
    }
    return std::nullopt;
}

QList<double> shares(double amount, int count)
{
    const qint64 whole = std::llround(amount * 10000);
    const qint64 magnitude = whole < 0 ? -whole : whole;
    // floor(|whole| / (100 n) + 1/2) cents: half a cent goes away from zero.
    const qint64 centsEach = (2 * magnitude + 100 * count) / (200 * count) * (whole < 0 ? -1 : 1);
    QList<double> out;
    for (int i = 1; i < count; ++i)
        out << static_cast<double>(centsEach) / 100;
    out << static_cast<double>(whole - (count - 1) * centsEach * 100) / 10000;
    return out;
}

QList<Instalment> instalmentPlan(double amount, const QDate &orderDate, const QList<qint64> &periods)
{
    if (periods.isEmpty())
        return {Instalment{amount, orderDate}};
    const QList<double> amounts = shares(amount, static_cast<int>(periods.size()));
    QList<Instalment> out;
    QDate due = orderDate;
    for (const qint64 period : periods) {
        due = due.addDays(period);
        out << Instalment{amounts[out.size()], due};
    }
    return out;
}

} // namespace vitrana
