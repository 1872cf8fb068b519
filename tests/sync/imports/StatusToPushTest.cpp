// What the status push sends: the shop status an ERP order is due, and what becomes of it by its shop order.
#include "config/Settings.h"
#include "sync/imports/StatusPush.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vitrana;
using namespace Qt::StringLiterals;

// A positive situation decides alone: the configured "sent" one pushes the shop's sent status, any
// other pushes nothing, even for a finished order. Without one, a finished order ("F") pushes the
// finished status.
TEST(StatusToPush, ASituationDecidesAloneAndOnlyWithoutOneDoesFinishedCount)
{
    Settings s;
    s.enviado = 3;
    s.enviadoexterno = 7;
    s.situacaofinalizado = 5;
    const struct
    {
        qint64 situacao;
        const char16_t *status;
        std::optional<int> due;
    } cases[] = {
        {3, u"A", 7},
        {3, u"F", 7},
        {2, u"F", std::nullopt},
        {0, u"F", 5},
        {0, u"A", std::nullopt},
        {0, u"f", std::nullopt},
        {0, u"", std::nullopt},
        {-1, u"F", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statusToPush(s, c.situacao, QString::fromUtf16(c.status)), c.due)
            << c.situacao << " " << QString::fromUtf16(c.status).toStdString();
}

// The status goes only to the shop order the ERP order is (by the identity rule, so an ERP order
// whose date the staff edited still finds it); one that may be another waits for the operator; a
// shop order gone, or whose id the shop gave to another order, only flags the ERP order.
TEST(StatusToPush, TheFateFollowsWhatTheShopOrderIsToTheErpOrder)
{
    constexpr qint64 company{1};
    const QDateTime placed = naiveDateTime(QDate{2026, 3, 10}, QTime{12, 0, 5});
    const HeldOrder imported{.codigo = 7,
                             .data = placed.date(),
                             .hora = placed.time(),
                             .status = u"F"_s,
                             .empresa = company,
                             .cliente = 40,
                             .somaCents = 10000};
    HeldOrder edited = imported;
    edited.data = edited.data.addDays(2);
    HeldOrder undated = edited;
    undated.hora = {};
    const ShopOrderSide itsOrder{.dateAdded = placed, .customers = {40}, .totalCents = 10000};
    const ShopOrderSide anotherOrder{.dateAdded = placed.addDays(30), .customers = {41}, .totalCents = 2500};
    const struct
    {
        const char *name;
        HeldOrder held;
        std::optional<ShopOrderSide> shop; ///< none: the shop no longer holds the order
        PushFate fate;
    } cases[] = {
        {"as imported", imported, itsOrder, PushFate::Due},
        {"its date edited in the ERP", edited, itsOrder, PushFate::Due},
        {"its total edited in the ERP",
         [&] {
             HeldOrder h = edited;
             h.somaCents = 9000;
             return h;
         }(),
         itsOrder, PushFate::Held},
        {"the id given to another order", edited, anotherOrder, PushFate::Gone},
        {"undated, the id given to another order", undated, anotherOrder, PushFate::Held},
        {"the shop order deleted", imported, std::nullopt, PushFate::Gone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Sameness> sameness = c.shop ? std::optional{sameOrder(c.held, *c.shop, company)}
                                                        : std::nullopt;
        EXPECT_EQ(pushFate(sameness), c.fate);
    }
}
