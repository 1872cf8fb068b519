// The value-reading rules: what Query reads of each kind of value, and what the held readers read of it instead.
#include "data/ValueReading.h"

#include "text/Error.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// The place names the query "q" and the column "c"; the refusal messages checked in
// QuerysRefusalsNameTheColumn carry these two names back.
const ValuePlace place{u"q", u"c"};

/// Query's integer of @p value in a column of @p kind, or "refused" when it throws.
std::optional<qint64> queryInteger(const Value &value, Field::Kind kind)
{
    // Only ConversionError becomes "refused". Any other exception escapes and fails the test, so a
    // wrong kind of error cannot pass as a refusal.
    try {
        return integerValue(value, kind, place);
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

} // namespace

TEST(ValueReading, IntegersByQuerysRuleAndHeld)
{
    struct Case
    {
        const char *what;
        Value value;
        Field::Kind kind;
        // Query reads NULL as 0 but refuses texts that are not whole numbers, bytes and dates.
        std::optional<qint64> query; ///< nothing: Query refuses it
        // The expected rows show that integerOrZero takes only values that already hold an
        // integer; NULL, doubles, decimals and every text read as 0.
        qint64 orZero;
        // heldInteger answers only for a held integer; everything else, NULL included, is nothing.
        std::optional<qint64> held;
    };
    // Query does not refuse a double past the qint64 range; the 1e300 row expects it clamped to
    // this maximum.
    const qint64 most = std::numeric_limits<qint64>::max();
    // The expected Query column rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4,
    // -2.5 gives -2, decimal "0.5000" gives 0. A text is read only when it is all digits: "12"
    // gives 12, while "3.5" is refused.
    const Case cases[] = {
        // clang-format off
        // what                  value                        column's kind          Query    orZero  held
        {"NULL",                 Value{},                     Field::Kind::Integer,  0,       0,      std::nullopt},
        {"an integer",           Value{qint64{7}},            Field::Kind::Integer,  7,       7,      7},
        {"a negative one",       Value{qint64{-3}},           Field::Kind::Integer,  -3,      -3,     -3},
        {"a double, half",       Value{2.5},                  Field::Kind::Number,   2,       0,      std::nullopt},
        {"a double, half, odd",  Value{3.5},                  Field::Kind::Number,   4,       0,      std::nullopt},
        {"a double, below",      Value{-2.5},                 Field::Kind::Number,   -2,      0,      std::nullopt},
        {"a double, too large",  Value{1e300},                Field::Kind::Number,   most,    0,      std::nullopt},
        {"a decimal",            Value{u"3.5000"_s},          Field::Kind::Decimal,  4,       0,      std::nullopt},
        {"a decimal, half",      Value{u"0.5000"_s},          Field::Kind::Decimal,  0,       0,      std::nullopt},
        {"a text of digits",     Value{u"12"_s},              Field::Kind::Text,     12,      0,      std::nullopt},
        {"a text of a decimal",  Value{u"3.5"_s},             Field::Kind::Text,     std::nullopt, 0, std::nullopt},
        {"a text",               Value{u"x"_s},               Field::Kind::Text,     std::nullopt, 0, std::nullopt},
        {"bytes",                Value{QByteArray{"7"}},      Field::Kind::Blob,     std::nullopt, 0, std::nullopt},
        {"a date",               Value{QDate{2024, 2, 29}},   Field::Kind::Date,     std::nullopt, 0, std::nullopt},
        // clang-format on
    };
    // Each row runs all three readers on the same value, so one table records where Query and the
    // held readers part ways.
    for (const Case &c : cases) {
        EXPECT_EQ(queryInteger(c.value, c.kind), c.query) << c.what;
        EXPECT_EQ(integerOrZero(c.value), c.orZero) << c.what;
        EXPECT_EQ(heldInteger(c.value), c.held) << c.what;
    }
}

TEST(ValueReading, QuerysRefusalsNameTheColumn)
{
    // Returning an empty QString when nothing is thrown turns a missing refusal into a plain
    // mismatch against the expected message.
    const auto message = [](const Value &value, Field::Kind kind) {
        try {
            integerValue(value, kind, place);
        } catch (const ConversionError &e) {
            return e.message();
        }
        return QString{};
    };
    // A text refusal names the column and appends the inner conversion's own message. A value of a
    // kind Query cannot read at all names the query and the field instead.
    EXPECT_EQ(message(Value{u"x"_s}, Field::Kind::Text),
              u"coluna c não é um número inteiro: 'x' is not a valid integer value"_s);
    EXPECT_EQ(message(Value{QDate{2024, 2, 29}}, Field::Kind::Date), u"q: field 'c' cannot be read as an integer"_s);
    EXPECT_THROW(numberValue(Value{u"x"_s}, place), ConversionError);
    EXPECT_THROW(dateTimeValue(Value{u"x"_s}, place), ConversionError);
}

TEST(ValueReading, TextsNumbersAndDatesByQuerysRule)
{
    // Doubles come back in their shortest form: 0.1 + 0.2 prints "0.3", not its full binary
    // expansion. Dates, times and naive date-times come back in ISO order, with a space between
    // date and time.
    const std::pair<Value, QString> texts[] = {
        {Value{}, QString{}},
        {Value{qint64{-7}}, u"-7"_s},
        {Value{0.1 + 0.2}, u"0.3"_s},
        {Value{u"ó"_s}, u"ó"_s},
        {Value{QByteArray{"\xc3\xb3"}}, u"ó"_s},
        {Value{QDate{2024, 2, 29}}, u"2024-02-29"_s},
        {Value{QTime{13, 14, 15}}, u"13:14:15"_s},
        {Value{naiveDateTime(QDate{2024, 2, 29}, QTime{13, 14, 15})}, u"2024-02-29 13:14:15"_s},
    };
    for (const auto &[value, text] : texts)
        EXPECT_EQ(textValue(value), text) << text.toStdString();

    // Texts are parsed as numbers after their surrounding spaces are dropped (" 12 " gives 12.0),
    // and NULL reads as 0.0.
    const std::pair<Value, double> numbers[] = {
        {Value{}, 0.0}, {Value{qint64{3}}, 3.0}, {Value{2.5}, 2.5}, {Value{u"3.5000"_s}, 3.5}, {Value{u" 12 "_s}, 12.0},
    };
    for (const auto &[value, number] : numbers)
        EXPECT_EQ(numberValue(value, place), number) << number;

    // NULL becomes midnight of dayZero(). A text takes either a space or 'T' between date and
    // time. A date alone, held or as text, becomes its midnight.
    const std::pair<Value, QDateTime> moments[] = {
        {Value{}, naiveDateTime(dayZero())},
        {Value{QDate{2024, 2, 29}}, naiveDateTime(QDate{2024, 2, 29})},
        {Value{u"2024-02-29 13:14:15"_s}, naiveDateTime(QDate{2024, 2, 29}, QTime{13, 14, 15})},
        {Value{u"2024-02-29T13:14:15"_s}, naiveDateTime(QDate{2024, 2, 29}, QTime{13, 14, 15})},
        {Value{u"2024-02-29"_s}, naiveDateTime(QDate{2024, 2, 29})},
    };
    for (const auto &[value, moment] : moments)
        EXPECT_EQ(dateTimeValue(value, place), moment) << textValue(value).toStdString();
}

TEST(ValueReading, HeldTextsDatesAndTimes)
{
    // Query reads NULL as day zero and a text for the date it holds; the held readers read neither.
    struct Case
    {
        const char *what;
        Value value;
        // Set only for a held text, which is kept verbatim, spaces included.
        std::optional<QString> text;
        // An invalid QDate means "no date". Only held dates and date-times yield one; a text
        // holding a date does not.
        QDate date;
        // A text holding a time does yield a time once its spaces are trimmed, unlike a text
        // holding a date. A date-time yields no time at all, only its date.
        QTime time;
    };
    const Case cases[] = {
        {"NULL", Value{}, std::nullopt, {}, {}},
        {"a text", Value{u"x"_s}, u"x"_s, {}, {}},
        {"a text of a time", Value{u" 13:14:15 "_s}, u" 13:14:15 "_s, {}, QTime{13, 14, 15}},
        {"a text of a date", Value{u"2024-02-29"_s}, u"2024-02-29"_s, {}, {}},
        {"an integer", Value{qint64{7}}, std::nullopt, {}, {}},
        {"a date", Value{QDate{2024, 2, 29}}, std::nullopt, QDate{2024, 2, 29}, {}},
        {"a date-time", Value{naiveDateTime(QDate{2024, 2, 29}, QTime{13, 14})}, std::nullopt, QDate{2024, 2, 29}, {}},
        {"a time", Value{QTime{13, 14, 15, 500}}, std::nullopt, {}, QTime{13, 14, 15, 500}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(heldText(c.value), c.text) << c.what;
        EXPECT_EQ(heldDate(c.value), c.date) << c.what;
        EXPECT_EQ(heldTime(c.value), c.time) << c.what;
    }
}

TEST(ValueReading, ADecimalHoldsANumberByValue)
{
    Field decimal;
    decimal.kind = Field::Kind::Decimal;
    Field text;
    text.kind = Field::Kind::Text;
    // In a Decimal column a double and a decimal text compare by number: 3.5 equals "3.5000" and 3
    // equals "3.0000", but 3.5 does not equal "3.4000".
    EXPECT_TRUE(holdsAlready(decimal, Value{3.5}, Value{u"3.5000"_s}));
    EXPECT_TRUE(holdsAlready(decimal, Value{qint64{3}}, Value{u"3.0000"_s}));
    EXPECT_FALSE(holdsAlready(decimal, Value{3.5}, Value{u"3.4000"_s}));
    // In a Text column the same pair is not taken as already held, while identical texts are.
    EXPECT_FALSE(holdsAlready(text, Value{3.5}, Value{u"3.5000"_s}));
    EXPECT_TRUE(holdsAlready(text, Value{u"a"_s}, Value{u"a"_s}));
}
