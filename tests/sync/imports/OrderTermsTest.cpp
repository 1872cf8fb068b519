// The money split of an order into instalments: cents that add up to the amount, due dates from the condition's lines.
#include "sync/imports/OrderTerms.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <string>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

/// "valor@yyyy-MM-dd;..." of a list of instalments.
std::string text(const QList<Instalment> &instalments)
{
    QStringList parts;
    for (const Instalment &i : instalments)
        parts << QString::number(i.valor, 'g', QLocale::FloatingPointShortest) + u'@'
                     + i.vencimento.toString(Qt::ISODate);
    return parts.join(u';').toStdString();
}

} // namespace

// Each share is the amount divided, in cents rounded half away from zero; the last takes what is
// left, so the shares add up to the amount in the shop's ten-thousandths.
TEST(OrderTerms, SharesAreCentsAndTheLastTakesWhatIsLeft)
{
    const struct
    {
        const char *name;
        double amount;
        int count;
        QList<double> shares;
    } cases[] = {
        {"one share is the amount", 10.07, 1, {10.07}},
        {"last is larger", 100, 3, {33.33, 33.33, 33.34}},
        {"last is smaller", 200, 3, {66.67, 66.67, 66.66}},
        {"half a cent rounds up", 0.05, 2, {0.03, 0.02}},
        {"a quarter of ten cents rounds up", 0.10, 4, {0.03, 0.03, 0.03, 0.01}},
        {"the odd cent goes first", 100.01, 2, {50.01, 50}},
        {"too little to share", 0.01, 3, {0, 0, 0.01}},
        {"nothing", 0, 3, {0, 0, 0}},
        {"negative, away from zero", -100, 3, {-33.33, -33.33, -33.34}},
        {"negative half cent", -0.05, 2, {-0.03, -0.02}},
        {"the last keeps the fourth decimal", 12.3456, 2, {6.17, 6.1756}},
        {"noise below the fourth decimal goes", 0.1 + 0.2, 3, {0.1, 0.1, 0.1}},
        {"large amount", 1234567.89, 7, {176366.84, 176366.84, 176366.84, 176366.84, 176366.84, 176366.84, 176366.85}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> got = shares(c.amount, c.count);
        EXPECT_EQ(got, c.shares);
        qint64 sum = 0;
        for (const double share : got)
            sum += std::llround(share * 10000);
        EXPECT_EQ(sum, std::llround(c.amount * 10000));
    }
}

// One instalment per line of the condition, each due the lines' periods so far after the order's
// date; without lines, one instalment of the whole amount on the order's date.
TEST(OrderTerms, InstalmentsFollowTheConditionsLinesOrFallOnTheOrdersDate)
{
    const QDate day{2026, 1, 31};
    const struct
    {
        const char *name;
        double amount;
        QDate orderDate;
        QList<qint64> periods;
        std::string instalments;
    } cases[] = {
        {"no lines", 99.99, day, {}, "99.99@2026-01-31"},
        {"no lines, nothing to pay", 0, day, {}, "0@2026-01-31"},
        {"one line", 50, day, {30}, "50@2026-03-02"},
        {"cash then monthly", 100, day, {0, 30, 30}, "33.33@2026-01-31;33.33@2026-03-02;33.34@2026-04-01"},
        {"periods add up, in days", 10, day, {15, 45}, "5@2026-02-15;5@2026-04-01"},
        {"across a leap day", 1, QDate{2028, 2, 1}, {28, 1}, "0.5@2028-02-29;0.5@2028-03-01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(instalmentPlan(c.amount, c.orderDate, c.periods)), c.instalments);
    }
}
