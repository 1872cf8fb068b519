#pragma once

#include "data/ResultSet.h"
#include "data/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace vitrana {

// How a database value reads as an integer, a number, a text or a date.
//
// Query's rules (the as...() of Query) read any value or refuse it: NULL reads as 0, the empty
// text, 0.0 or day zero; a number read as an integer is rounded half to even, a decimal's text too;
// a text is read for what it holds. The held readers are for code that reads a ResultSet's cells
// itself, where the column's kind is known (a key, an id, a date column): they take the value
// only when it is of the kind asked, and read nothing else, neither rounding nor refusing.
//
//     the value (its column)        integerValue (Query)     integerOrZero    heldInteger
//     NULL                          0                        0                nothing
//     7                             7                        7                7
//     2.5 (a double)                2 (half to even)         0                nothing
//     "3.5000" (a decimal)          4 (half to even)         0                nothing
//     "12" (a text)                 12                       0                nothing
//     "x" (a text)                  ConversionError          0                nothing
//     a date, a time, bytes         ConversionError          0                nothing

/// Where a value was read, for the message of a read that cannot convert: the query's name and
/// the column as the caller named it. It only points at the texts, for the call.
struct ValuePlace
{
    QStringView query;
    QStringView column;
};

/// Query's integer: NULL is 0, a double and a decimal's text are rounded half to even (beyond the
/// range of qint64, its end), another text must be an integer. Throws ConversionError for a text
/// that is not, and for a date, a time or bytes.
qint64 integerValue(const Value &value, Field::Kind kind, const ValuePlace &place);

/// Query's number: NULL is 0.0, an integer its value, anything else its text (textValue()) read as
/// a number. Throws ConversionError when that text holds none.
double numberValue(const Value &value, const ValuePlace &place);

/// Query's text: NULL is the empty text, an integer its digits, a double up to 15 significant
/// digits, bytes as UTF-8, a date "yyyy-MM-dd", a time "hh:mm:ss", a date-time
/// "yyyy-MM-dd hh:mm:ss". Never throws.
QString textValue(const Value &value);

/// Query's date-time: NULL is day zero (30 Dec 1899) at midnight, a date its midnight, anything
/// else its text read as an ISO date-time, "yyyy-MM-dd hh:mm:ss" or an ISO date; always naive.
/// Throws ConversionError when the text is none of those.
QDateTime dateTimeValue(const Value &value, const ValuePlace &place);

/// The integer @p value holds; nothing for NULL and for any other kind (a double, a decimal's
/// text, a text).
std::optional<qint64> heldInteger(const Value &value);

/// The integer @p value holds, and 0 for NULL and for any other kind: heldInteger() or 0.
qint64 integerOrZero(const Value &value);

/// The text @p value holds; nothing for NULL and for any other kind (a number, bytes, a date).
std::optional<QString> heldText(const Value &value);

/// The date a date or date-time value holds; an invalid date for NULL and any other kind.
QDate heldDate(const Value &value);

/// The time a time value holds, or a text "hh:mm:ss" (ISO, blanks around it dropped) holds; an
/// invalid time for NULL and any other kind or text.
QTime heldTime(const Value &value);

/// Whether @p assigned is what a column of @p field holds already (@p held, as read). A decimal
/// reads as its text, so a number assigned to it compares by value.
bool holdsAlready(const Field &field, const Value &assigned, const Value &held);

} // namespace vitrana
