// The order identity rule alone: when an ERP order is the shop order, and what several of them make of it.
#include "sync/imports/OrderRecognition.h"

#include <gtest/gtest.h>

#include <string>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 company{1};
const QDate day{2026, 3, 10};
const QTime moment{12, 0, 5};
/// The shop order's date_added, naive as stored.
const QDateTime placed = naiveDateTime(day, moment);

/// An ERP order of the configured company placed with the shop order, for customer 40, total 100,00.
HeldOrder together(qint64 codigo = 7, const QString &status = u"A"_s)
{
    return {.codigo = codigo,
            .data = day,
            .hora = moment,
            .status = status,
            .empresa = company,
            .cliente = 40,
            .somaCents = 10000};
}

/// The same, placed a second later.
HeldOrder later(qint64 codigo = 7)
{
    HeldOrder held = together(codigo);
    held.hora = moment.addSecs(1);
    return held;
}

const char *name(Sameness sameness)
{
    switch (sameness) {
    case Sameness::Same:
        return "same";
    case Sameness::Held:
        return "held";
    case Sameness::Other:
        return "other";
    }
    return "?";
}

} // namespace

// Placed at the same second is the same order in any company; otherwise, in the configured
// company, the customer and the total decide, and an ERP order without a customer or without a
// date stays held for the operator. Where the dates settle it, the shop's customers and total
// change nothing (the import, the verification and the push read them only where they do not).
TEST(OrderRecognition, SameOrderAndWhatTheDatesSettle)
{
    const auto with = [](HeldOrder held, auto change) {
        change(held);
        return held;
    };
    const ShopOrderSide alone{.dateAdded = placed, .customers = {}, .totalCents = std::nullopt};
    const ShopOrderSide byCustomer{.dateAdded = placed, .customers = {40}, .totalCents = 10000};
    const ShopOrderSide zeroDate{.dateAdded = {}, .customers = {40}, .totalCents = 10000};
    const struct
    {
        const char *name;
        HeldOrder held;
        ShopOrderSide shop;
        Sameness same;
        bool settled;
    } cases[] = {
        {"placed together", together(), alone, Sameness::Same, true},
        {"placed together, another company", with(together(), [](HeldOrder &h) { h.empresa = 2; }), alone,
         Sameness::Same, true},
        {"placed together, to the second", together(),
         ShopOrderSide{.dateAdded = placed.addMSecs(900), .customers = {}, .totalCents = std::nullopt}, Sameness::Same,
         true},
        {"another second, another company", with(later(), [](HeldOrder &h) { h.empresa = 2; }), byCustomer,
         Sameness::Other, true},
        {"another second, no customer", with(later(), [](HeldOrder &h) { h.cliente = 0; }), byCustomer, Sameness::Held,
         true},
        {"another second, its customer and total", later(), byCustomer, Sameness::Same, false},
        {"another second, its customer, a cent apart", later(),
         ShopOrderSide{.dateAdded = placed, .customers = {40}, .totalCents = 10001}, Sameness::Held, false},
        {"its customer, neither has a total", with(later(), [](HeldOrder &h) { h.somaCents.reset(); }),
         ShopOrderSide{.dateAdded = placed, .customers = {40}, .totalCents = std::nullopt}, Sameness::Same, false},
        {"its customer, only the ERP has a total", later(),
         ShopOrderSide{.dateAdded = placed, .customers = {40}, .totalCents = std::nullopt}, Sameness::Held, false},
        {"another day, another customer", with(together(), [](HeldOrder &h) { h.data = day.addDays(1); }), alone,
         Sameness::Other, false},
        {"another customer, no time in the ERP", with(together(), [](HeldOrder &h) { h.hora = {}; }), alone,
         Sameness::Held, false},
        {"another customer, no date in the ERP", with(together(), [](HeldOrder &h) { h.data = {}; }), alone,
         Sameness::Held, false},
        {"zero shop date, its customer and total", together(), zeroDate, Sameness::Same, false},
        {"zero shop date, another customer", together(),
         ShopOrderSide{.dateAdded = {}, .customers = {41}, .totalCents = 10000}, Sameness::Other, false},
        {"undated, another company",
         with(together(),
              [](HeldOrder &h) {
                  h.data = {};
                  h.empresa = 2;
              }),
         byCustomer, Sameness::Other, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(name(sameOrder(c.held, c.shop, company)), name(c.same));
        EXPECT_EQ(settledByDate(c.held, c.shop.dateAdded, company), c.settled);
        if (c.settled) {
            const ShopOrderSide unread{.dateAdded = c.shop.dateAdded, .customers = {}, .totalCents = std::nullopt};
            EXPECT_STREQ(name(sameOrder(c.held, unread, company)), name(c.same));
        }
    }
}

// Over all the ERP orders holding a shop order's id: one that is it makes it imported (an open one
// before a cancelled one), else one that may be makes it held, else the company's latest other
// order makes the id reused; another company's other orders count for nothing.
TEST(OrderRecognition, WhatTheErpOrdersOfAnIdMakeOfIt)
{
    const auto maybe = [](qint64 codigo) {
        HeldOrder held = later(codigo);
        held.cliente = 0;
        return held;
    };
    const auto reused = [](qint64 codigo) { return later(codigo); };
    const auto foreign = [](qint64 codigo) {
        HeldOrder held = later(codigo);
        held.empresa = 2;
        return held;
    };
    const ShopOrderSide shop{.dateAdded = placed, .customers = {}, .totalCents = std::nullopt};
    const struct
    {
        const char *name;
        QList<HeldOrder> held;
        std::string outcome;
    } cases[] = {
        {"none", {}, "new"},
        {"another company's", {foreign(3)}, "new"},
        {"the order", {together(5)}, "imported 5"},
        {"cancelled, then open", {together(5, u"C"_s), together(6)}, "imported 6"},
        {"open, then cancelled", {together(5), together(6, u"C"_s)}, "imported 5"},
        {"both cancelled", {together(5, u"C"_s), together(6, u"C"_s)}, "imported 5"},
        {"one that may be, and the order", {maybe(4), together(5)}, "imported 5"},
        {"two that may be", {maybe(4), maybe(8)}, "held 4"},
        {"another, and one that may be", {reused(9), maybe(4)}, "held 4"},
        {"the company's others", {reused(3), reused(9), reused(6)}, "reused 9"},
        {"another company's and the company's", {foreign(12), reused(3)}, "reused 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Recognition r = recogniseOrder(c.held, shop, company);
        std::string got;
        switch (r.outcome) {
        case Recognition::Outcome::New:
            got = "new";
            break;
        case Recognition::Outcome::Imported:
            got = "imported";
            break;
        case Recognition::Outcome::Held:
            got = "held";
            break;
        case Recognition::Outcome::Reused:
            got = "reused";
            break;
        }
        if (r.order)
            got += ' ' + std::to_string(r.order->codigo);
        EXPECT_EQ(got, c.outcome);
    }
}

// The ERP's date and time as the rule reads them: a date (or the date of a date-time) and a time
// column or a text "hh:mm:ss", cut to the second; no moment when either is missing or unreadable.
TEST(OrderRecognition, TheErpOrdersMomentComesFromItsDateAndTime)
{
    const struct
    {
        const char *name;
        Value data;
        Value hora;
        const char *moment; ///< empty: none
    } cases[] = {
        {"date and time", day, QTime{10, 11, 12, 345}, "2026-03-10 10:11:12.000"},
        {"a date-time's date, a text time", naiveDateTime(day, QTime{23, 0}), u"10:11:12"_s, "2026-03-10 10:11:12.000"},
        {"text time with spaces", day, u" 10:11:12 "_s, "2026-03-10 10:11:12.000"},
        {"empty text time", day, u""_s, ""},
        {"unreadable text time", day, u"25:00:00"_s, ""},
        {"a number is no time", day, qint64{101112}, ""},
        {"no date", Value{}, QTime{10, 11, 12}, ""},
        {"no time", day, Value{}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime moment = erpOrderMoment(c.data, c.hora);
        EXPECT_EQ(moment.isValid() ? moment.toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s).toStdString() : "", c.moment);
    }
}
