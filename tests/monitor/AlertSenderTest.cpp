#include "monitor/AlertPolicy.h"
#include "monitor/AlertSender.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

// What a webhook receives: every key always there, null for what is not known, the waiting rows
// only when they could be counted.
TEST(AlertSenderTest, TheBodyHoldsEveryKeyWithNullForWhatIsNotKnown)
{
    const AlertEvent failing{u"failing"_s, u"3 falharam"_s, QDateTime{QDate{2026, 12, 1}, QTime{8, 0}, Qt::UTC},
                             u"recusada"_s};
    const AlertEvent recovered{u"recovered"_s, u"voltou"_s, {}, {}};
    const QList<QPair<QString, int>> pending{{u"products"_s, 2}, {u"status_pushes"_s, 0}};
    const struct
    {
        AlertEvent event;
        bool counted;
        QByteArray body;
    } cases[] = {
        {failing, true,
         R"({"event":"failing","last_error":"recusada","pending":{"products":2,"status_pushes":0},)"
         R"("since":"2026-12-01T08:00:00Z","text":"3 falharam"})"},
        {recovered, false, R"({"event":"recovered","last_error":null,"pending":null,"since":null,"text":"voltou"})"},
        {recovered, true, R"({"event":"recovered","last_error":null,"pending":{"products":2,"status_pushes":0},)"
                          R"("since":null,"text":"voltou"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AlertSender::body(c.event, pending, c.counted), c.body) << c.body.constData();
}
