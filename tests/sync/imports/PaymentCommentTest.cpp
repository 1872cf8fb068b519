// The payment comment of a shop order's history: its lines, its payment and instalment lines, its instalments.
#include "QtPrinters.h"

#include "sync/imports/PaymentComment.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

struct LinesCase
{
    const char16_t *text;
    QStringList lines;
};

class CommentLinesTest : public ::testing::TestWithParam<LinesCase>
{
};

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
