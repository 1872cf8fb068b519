// What the headless command writes to a terminal: shop and server text with its controls shown.
#include "app/TerminalView.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

TEST(TerminalTextTest, ControlsAreShownAndEverythingElseIsKept)
{
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {u"cliente 105: São João, nº 5 \\ ok"_s, u"cliente 105: São João, nº 5 \\ ok"_s},
        {u"Loja\x1b[2J\x1b]0;título\x07"_s, u"Loja\\x1b[2J\\x1b]0;título\\x07"_s},
        {u"linha\nforjada\r\tfim"_s, u"linha\\nforjada\\r\\tfim"_s},
        {QString{QChar{0}} + u"\x01\x1f\x7f"_s, u"\\x00\\x01\\x1f\\x7f"_s},
        {u"\u009b2J\u0085 \u00a0"_s, u"\\u009b2J\\u0085 \u00a0"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.text.toStdString();
}
