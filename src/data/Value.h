#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <variant>

namespace vitrana {

/// One database value, as bound to a parameter or held in a result cell. std::monostate is NULL.
/// Date-and-time values are naive wall-clock values (no time zone) and carry Qt::UTC only so that
/// Qt never shifts them.
using Value = std::variant<std::monostate, qint64, double, QString, QByteArray, QDate, QTime, QDateTime>;

/// True when both are NULL or hold the same value; numbers compare by numeric value.
bool sameValue(const Value &a, const Value &b);

/// Keeps at most @p width characters (code points, so a pair of surrogates counts once); a width
/// of 0 keeps the whole text.
QString cutToWidth(const QString &text, int width);

/// A naive date-and-time value built from a date and a wall-clock time.
QDateTime naiveDateTime(const QDate &date, const QTime &time = QTime{0, 0});

/// Day zero of the date type: what a NULL date reads as.
QDate dayZero();

} // namespace vitrana
