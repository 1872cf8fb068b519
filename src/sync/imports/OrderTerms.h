#pragma once

#include "data/Value.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vitrana {

class RunContext;

/// Payment form and condition codes of one order.
struct Terms
{
    int forma{0};
    int condicao{0};
    /// OpenCart mode: the instalments follow the condition's lines; otherwise one instalment.
    bool followPlan{false};
};

/// The three totals the order carries; a total the order lacks stays NULL.
struct Totals
{
    Value subtotal;
    Value soma;
    Value frete;
    /// The amount divided into the instalments: the "total" total, 0 without one.
    double amount{0};
};

/// One instalment of an order: its share of the amount and its due date.
struct Instalment
{
    double valor{0};
    QDate vencimento;
};

/// The payment terms of the shop orders of one page and the instalments they give. The company's
/// payment conditions and their lines are read from the ERP server (con) when an order of the page
/// first needs them, and kept for the page; row by row, the reference this is compared with, each
/// order reads them again.
class OrderTerms
{
public:
    /// @param rowByRow every order reads the conditions it needs with statements of its own.
    OrderTerms(RunContext &run, bool rowByRow);

    /// A new page of orders: what was read for the page before goes.
    void startPage();

    /// OpenCart mode: the terms of the order whose payment comment (the history line naming
    /// "Forma de pagamento") is @p comment. A boleto takes the parameters' boleto form and default
    /// condition; a card takes the cash card form and the first active condition with as many lines
    /// as the comment's instalments, or the default condition without one. The instalments follow
    /// the condition's lines either way. Throws Error when the comment names no payment or one of
    /// neither kind, ConversionError when a parameters code is empty, and what the database throws.
    Terms openCart(const QString &comment);
    /// WordPress mode: the parameters' deposit form and default condition, in one instalment.
    Terms wordPress() const;

    /// The instalments of @p amount for an order placed on @p orderDate under @p terms: one per line
    /// of the condition when the terms follow its plan and it has lines (instalmentPlan), one for the
    /// whole amount on the order's date otherwise. Throws what the database throws.
    QList<Instalment> instalments(const Terms &terms, double amount, const QDate &orderDate);

private:
    /// The company's active conditions with their number of lines, in the order of `qcondicoes`.
    const QList<std::pair<int, qint64>> &conditions();
    /// The periods of the lines of condition @p condicao, in their order.
    const QList<qint64> &periods(int condicao);
    /// The first active condition of the company with exactly @p lines instalment lines.
    std::optional<int> conditionWithLines(int lines);

    RunContext &m_run;
    bool m_rowByRow;
    std::optional<QList<std::pair<int, qint64>>> m_conditions;
    QHash<int, QList<qint64>> m_periods;
};

/// The shares of @p amount for @p count instalments (at least 1), as money: each share is the
/// amount divided, rounded to cents half away from zero, and the last one takes what is left, so
/// that the shares add up to the amount exactly. Worked in ten-thousandths, the shop's precision of
/// a total: the last share keeps a total's fourth decimal, and noise below it is gone.
QList<double> shares(double amount, int count);

/// The instalments of @p amount for an order placed on @p orderDate over the lines of a condition
/// whose periods (in days) are @p periods: one per line, each its share of the amount (shares), due
/// the periods of the lines up to its own after the order's date. Without lines, a single
/// instalment of the whole amount due on the order's date.
QList<Instalment> instalmentPlan(double amount, const QDate &orderDate, const QList<qint64> &periods);

} // namespace vitrana
