// The value-reading rules: a database value read as an integer, a number, a text or a date, by Query's rules or held.
// Talks to no server.
#include "data/ValueReading.h"

#include "text/Error.h"

#include <cmath>
#include <limits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
qint64 roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-half-to-even by default.
    const double rounded = std::nearbyint(value);
    // A double at or beyond qint64's bounds, infinities included, saturates to the bound instead
    // of being cast.
    if (rounded >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

QString numberText(double value)
{
    // Fifteen significant digits print 0.1 as "0.1" rather than its binary expansion. The 'g'
    // format turns to exponent form for very large or small values.
    return QString::number(value, 'g', 15);
}

} // namespace

// NULL reads 0 and an integer as held, while a double is rounded half to even. A Decimal field's
// text is parsed as a double and rounded ("2.5" gives 2), and any other text must be a whole
// integer ("2.5" throws). A date, time or bytes throws, naming the query.
qint64 integerValue(const Value &value, Field::Kind kind, const ValuePlace &place)
{
    if (std::holds_alternative<std::monostate>(value))
        return 0;
    if (const auto *i = std::get_if<qint64>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return roundHalfEven(*d);
    if (const auto *s = std::get_if<QString>(&value)) {
        if (kind == Field::Kind::Decimal)
            return roundHalfEven(s->toDouble());
        bool ok = false;
        const qint64 n = s->toLongLong(&ok);
        if (!ok)
            throw ConversionError{
                u"coluna %1 não é um número inteiro: '%2' is not a valid integer value"_s.arg(place.column, *s)};
        return n;
    }
    throw ConversionError{u"%1: field '%2' cannot be read as an integer"_s.arg(place.query, place.column)};
}

QString textValue(const Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&value))
        return numberText(*d);
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    if (const auto *b = std::get_if<QByteArray>(&value))
        return QString::fromUtf8(*b);
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate);
    if (const auto *t = std::get_if<QTime>(&value))
        return t->toString(u"hh:mm:ss"_s);
    // Every other alternative has been handled, so only a QDateTime is left here.
    return std::get<QDateTime>(value).toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

double numberValue(const Value &value, const ValuePlace &place)
{
    if (std::holds_alternative<std::monostate>(value))
        return 0;
    if (const auto *i = std::get_if<qint64>(&value))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    const QString text = textValue(value);
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok)
        throw ConversionError{
            u"coluna %1 não é um número: '%2' is not a valid floating point value"_s.arg(place.column, text)};
    return n;
}

QDateTime dateTimeValue(const Value &value, const ValuePlace &place)
{
    // NULL reads as midnight of dayZero(), which matches what a NULL date means.
    if (std::holds_alternative<std::monostate>(value))
        return naiveDateTime(dayZero());
    if (const auto *date = std::get_if<QDate>(&value))
        return naiveDateTime(*date);
    if (const auto *dt = std::get_if<QDateTime>(&value))
        return *dt;
    // The text is tried first as an ISO date-time, then with a space instead of the T, and last as
    // a plain date at midnight.
    const QString text = textValue(value);
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            throw ConversionError{u"coluna %1 não é uma data: '%2' is not a valid date"_s.arg(place.column, text)};
        return naiveDateTime(date);
    }
    // The date and time are kept as written but rebuilt as naive, so every branch returns the same
    // UTC-marked kind of value.
    return naiveDateTime(parsed.date(), parsed.time());
}

// Each held reader takes only its own alternative, with no conversion: a double 2.0 gives nullopt
// here, and integerOrZero() gives 0.
std::optional<qint64> heldInteger(const Value &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return *i;
    return std::nullopt;
}

qint64 integerOrZero(const Value &value)
{
    return heldInteger(value).value_or(0);
}

std::optional<QString> heldText(const Value &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

QDate heldDate(const Value &value)
{
    if (const auto *date = std::get_if<QDate>(&value))
        return *date;
    if (const auto *moment = std::get_if<QDateTime>(&value))
        return moment->date();
    return {};
}

QTime heldTime(const Value &value)
{
    if (const auto *time = std::get_if<QTime>(&value))
        return *time;
    // Text is trimmed and read as an ISO time. Anything unreadable gives an invalid QTime, as do
    // the other alternatives.
    if (const auto *text = std::get_if<QString>(&value))
        return QTime::fromString(text->trimmed(), Qt::ISODate);
    return {};
}

bool holdsAlready(const Field &field, const Value &assigned, const Value &held)
{
    const auto *text = std::get_if<QString>(&held);
    // A Decimal column can read back as text. "12.50" then holds an assigned 12.5, and "12.00"
    // holds an integer 12, while unreadable text holds neither.
    if (field.kind == Field::Kind::Decimal && text) {
        bool ok = false;
        const double value = text->toDouble(&ok);
        if (const auto *d = std::get_if<double>(&assigned))
            return ok && value == *d;
        if (const auto *i = std::get_if<qint64>(&assigned))
            return ok && value == static_cast<double>(*i);
    }
    return sameValue(assigned, held);
}

} // namespace vitrana
