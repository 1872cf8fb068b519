// The payment comment of a shop order's history: its lines, its payment and instalment lines, its instalments.
#include "QtPrinters.h"

#include "sync/imports/PaymentComment.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

struct LinesCase
{
    const char16_t *text;
    QStringList lines;
};

class CommentLinesTest : public ::testing::TestWithParam<LinesCase>
{};

} // namespace

// CR LF is one line break; a lone CR or LF is one too; empty lines between breaks are kept.
TEST_P(CommentLinesTest, LinesEndAtCrLfOrCrLf)
{
    EXPECT_EQ(commentLines(QString::fromUtf16(GetParam().text)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommentLinesTest,
                         ::testing::Values(LinesCase{u"", {}}, LinesCase{u"a", {u"a"_s}},
                                           LinesCase{u"a\r\nb", {u"a"_s, u"b"_s}},
                                           LinesCase{u"a\rb\nc", {u"a"_s, u"b"_s, u"c"_s}},
                                           LinesCase{u"a\n\rb", {u"a"_s, u""_s, u"b"_s}},
                                           LinesCase{u"a\r\n\r\nb\r\n", {u"a"_s, u""_s, u"b"_s}}));

TEST(PaymentCommentTest, LastMatchingLinesWinAndThePaymentLineIsNeverTheInstalmentLine)
{
    const PaymentComment c = PaymentComment::parse(
        u"Parcelado em 2 vezes\nForma de pagamento: Cartão\nForma de pagamento: Boleto - Parcelado em 4 vezes\n"
        "Parcelado em 3 vezes\nforma de pagamento: pix\nparcelado em 6 vezes"_s);
    EXPECT_EQ(c.paymentLine, u"Forma de pagamento: Boleto - Parcelado em 4 vezes"_s);
    EXPECT_EQ(c.instalmentLine, u"Parcelado em 3 vezes"_s);
}

// The number before "x" or "vezes" counts, not the digits of the amount; a line with one number
// names it; anything else names no plan, and the default condition applies.
TEST(PaymentCommentTest, InstalmentsAreTheNumberBeforeXOrVezesOrTheLinesOnlyNumber)
{
    const struct
    {
        const char16_t *line;
        std::optional<int> instalments;
    } cases[] = {
        {u"Parcelado em 3x de R$ 33,33", 3},
        {u"Parcelado em 3 vezes", 3},
        {u"Parcelado em 12X sem juros", 12},
        {u"Parcelado em 1 x de R$ 100,00", 1},
        {u"R$ 99,90 Parcelado em 4 vezes", 4},
        {u"Parcelado em 2", 2},
        {u"Parcelado em 3 parcelas de R$ 33,33", std::nullopt},
        {u"Parcelado em duas vezes", std::nullopt},
        {u"Parcelado em 99999999999x", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto &c : cases) {
        const PaymentComment comment{.paymentLine = {}, .instalmentLine = QString::fromUtf16(c.line)};
        EXPECT_EQ(comment.instalments(), c.instalments) << comment.instalmentLine.toStdString();
    }
}
