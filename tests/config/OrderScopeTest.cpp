// Where the order import starts and which shop statuses it leaves out, as the settings give them.
#include "config/OrderScope.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace vitrana {
namespace {

// Expected starts are built in UTC, so the wanted values do not change with the zone of the
// machine running the test.
QDateTime wallClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime{QDate{y, mo, d}, QTime{h, mi, s}, QTimeZone::utc()};
}

TEST(OrderStart, ReadsEachFormAndRefusesTheRest)
{
    using Kind = OrderStart::Kind;
    struct Case
    {
        QString text;
        std::optional<OrderStart> start;
    };
    // Blank text gives the default start, and TUDO is read whatever its case or surrounding
    // spaces. A date may carry minutes and seconds. Other date orders, impossible dates such as
    // 2026-02-30, and hours past 23 are refused with nullopt.
    const Case cases[] = {
        {u""_s, OrderStart{}},
        {u"   "_s, OrderStart{}},
        {u"TUDO"_s, OrderStart{Kind::Everything, {}}},
        {u" tudo "_s, OrderStart{Kind::Everything, {}}},
        {u"2026-12-15"_s, OrderStart{Kind::From, wallClock(2026, 12, 15)}},
        {u"2026-12-15 09:30"_s, OrderStart{Kind::From, wallClock(2026, 12, 15, 9, 30)}},
        {u"2026-12-15 09:30:15"_s, OrderStart{Kind::From, wallClock(2026, 12, 15, 9, 30, 15)}},
        {u"15/12/2026"_s, std::nullopt},
        {u"2026-02-30"_s, std::nullopt},
        {u"2026-12-15 25:00"_s, std::nullopt},
        {u"ontem"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseOrderStart(c.text), c.start) << c.text.toStdString();

    // Whatever the machine's zone, the start is the shop's wall-clock time as written.
    EXPECT_EQ(orderStartText(parseOrderStart(u"2026-03-08 02:30"_s)->from), u"2026-03-08 02:30"_s);

    // Where parseOrderStart gives nullopt, orderStart throws ConversionError instead.
    Settings settings;
    settings.pedidosDesde = u"amanhã"_s;
    EXPECT_THROW(orderStart(settings), ConversionError);
}

TEST(IgnoredStatuses, EmptyIsTheStockShopsSetAndAListIsTakenAsWritten)
{
    struct Case
    {
        QString text;
        std::optional<QList<int>> ids;
    };
    // In "16, 7,7 ", spaces around the commas are accepted and the repeated 7 is dropped, giving
    // {7, 16}. Semicolons, empty items and negative numbers are refused.
    const Case cases[] = {
        {u""_s, QList<int>{7, 8, 10, 11, 12, 13, 14, 16}},
        {u"NENHUMA"_s, QList<int>{}},
        {u"16, 7,7 "_s, QList<int>{7, 16}},
        {u"0"_s, QList<int>{0}},
        {u"7;8"_s, std::nullopt},
        {u"7,,8"_s, std::nullopt},
        {u"-1"_s, std::nullopt},
        {u"cancelado"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseStatusList(c.text), c.ids) << c.text.toStdString();

    // Default settings give the stock set. A space-separated list such as "7 8" throws instead of
    // being read.
    Settings settings;
    EXPECT_EQ(ignoredOrderStatuses(settings), defaultIgnoredOrderStatuses());
    settings.situacoesIgnoradas = u"7 8"_s;
    EXPECT_THROW(ignoredOrderStatuses(settings), ConversionError);
}

} // namespace
} // namespace vitrana
