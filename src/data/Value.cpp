// The database value: comparing, cutting texts to a width, naive date-times and day zero.
// Talks to no server.
#include "data/Value.h"

namespace vitrana {

namespace {

bool isNumber(const Value &v)
{
    return std::holds_alternative<qint64>(v) || std::holds_alternative<double>(v);
}

double toNumber(const Value &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return static_cast<double>(*i);
    return std::get<double>(v);
}

} // namespace

bool sameValue(const Value &a, const Value &b)
{
    if (isNumber(a) && isNumber(b)) {
        // Two integers compare exactly, because as doubles they would merge above 2^53:
        // 9007199254740993 and 9007199254740992 differ here. A mixed integer and double pair
        // compares as doubles.
        if (std::holds_alternative<qint64>(a) && std::holds_alternative<qint64>(b))
            return std::get<qint64>(a) == std::get<qint64>(b);
        return toNumber(a) == toNumber(b);
    }
    // Any other pair must hold the same alternative with equal contents, so integer 5 and text "5"
    // differ, while two NULLs are equal.
    return a == b;
}

QString cutToWidth(const QString &text, int width)
{
    // The check counts UTF-16 units, and a text no longer than width units holds no more than
    // width code points, so it needs no cut.
    if (width <= 0 || text.size() <= width)
        return text;
    qsizetype pos = 0;
    // Each step takes one code point and moves two units over a surrogate pair. For example, width
    // 2 on "a😀b" (four units) stops at pos 3 and keeps "a😀".
    for (int chars = 0; chars < width && pos < text.size(); ++chars)
        pos += (text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(pos);
}

QDateTime naiveDateTime(const QDate &date, const QTime &time)
{
    return QDateTime{date, time, Qt::UTC};
}

QDate dayZero()
{
    return QDate{1899, 12, 30};
}

} // namespace vitrana
