// Text helpers: digits, accent folding, Latin-1 fitting, JSON members, CEP, CPF and phone shapes, numbers.
// Talks to no server: plain functions over text.
#include "text/Conversions.h"

#include "text/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

using Byte = unsigned char;

// Unicode of the Windows-1252 bytes 0x80 to 0x9F (0xA0 to 0xFF equal their Latin-1 code points).
// The five bytes the code page leaves undefined stand for the C1 control of the same value, as
// Windows converts them in both directions.
constexpr std::array<char16_t, 32> kCp1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr Byte kSubstitute{'?'};

Byte toCp1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<Byte>(unit);
    for (std::size_t i{0}; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == unit)
            return static_cast<Byte>(0x80 + i);
    }
    // No best-fit letters: anything else, a lone surrogate included, is the substitute.
    return kSubstitute;
}

/// Whether the ERP's single-byte character set (Windows-1252, which MySQL calls latin1) holds the
/// character.
bool inCp1252(char32_t codePoint)
{
    return codePoint <= 0xFFFF
           && (codePoint == kSubstitute || toCp1252(static_cast<char16_t>(codePoint)) != kSubstitute);
}

// Letters and signs without a decomposition that have an obvious plain form.
constexpr std::array<std::pair<char16_t, char16_t>, 16> kLookAlikes{{
    {0x0110, u'D'},
    {0x0111, u'd'},
    {0x0126, u'H'},
    {0x0127, u'h'},
    {0x0131, u'i'},
    {0x0141, u'L'},
    {0x0142, u'l'},
    {0x0166, u'T'},
    {0x0167, u't'},
    {0x2010, u'-'},
    {0x2011, u'-'},
    {0x2012, u'-'},
    {0x2015, u'-'},
    {0x2212, u'-'},
    {0x2032, u'\''},
    {0x2033, u'"'},
}};

/// The closest Windows-1252 form of a character the code page lacks: the letter with as many of
/// its accents as the code page has (ễ, e with circumflex and tilde, gives ê; ā gives a), a
/// compatibility character by its plain form (ﬁ gives fi, a full-width Ａ gives A), a few
/// look-alikes (ł gives l, − gives -). Empty when there is none.
QString closestCp1252(char32_t codePoint)
{
    for (const auto &[from, to] : kLookAlikes) {
        if (from == codePoint)
            return QString{QChar{to}};
    }
    const QString character{QString::fromUcs4(&codePoint, 1)};
    const QString decomposed{character.normalized(QString::NormalizationForm_D)};
    if (decomposed.size() > 1 && decomposed != character) {
        // Base letter and combining marks: keep the longest run of marks the code page composes.
        for (qsizetype marks{decomposed.size() - 1}; marks >= 0; --marks) {
            const QString candidate{decomposed.left(marks + 1).normalized(QString::NormalizationForm_C)};
            if (candidate.size() == 1 && inCp1252(candidate[0].unicode()))
                return candidate;
        }
    }
    const QString compatible{character.normalized(QString::NormalizationForm_KC)};
    if (compatible != character) {
        QString plain;
        for (const char32_t part : compatible.toUcs4()) {
            const QString closest{inCp1252(part) ? QString::fromUcs4(&part, 1) : closestCp1252(part)};
            if (closest.isEmpty())
                return {};
            plain += closest;
        }
        return plain;
    }
    return {};
}

char16_t fromCp1252(Byte byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80];
    return byte;
}

// The 42 folds, keyed by Windows-1252 byte.
constexpr std::array<Byte, 256> makeFoldTable()
{
    std::array<Byte, 256> table{};
    for (std::size_t i{0}; i < table.size(); ++i)
        table[i] = static_cast<Byte>(i);
    const auto fold = [&table](std::initializer_list<Byte> sources, char result) {
        for (const Byte source : sources)
            table[source] = static_cast<Byte>(result);
    };
    fold({0xC1, 0xC2, 0xC3, 0xC0}, 'A');
    fold({0xE1, 0xE2, 0xE3, 0xE0}, 'a');
    fold({0xC7}, 'C');
    fold({0xE7}, 'c');
    fold({0xC9, 0xCA, 0xC8}, 'E');
    fold({0xE9, 0xEA, 0xE8}, 'e');
    fold({0xCD, 0xCE, 0xCC}, 'I');
    fold({0xED, 0xEE, 0xEC}, 'i');
    fold({0xD3, 0xD4, 0xD5, 0xD2}, 'O');
    fold({0xF3, 0xF4, 0xF5, 0xF2}, 'o');
    fold({0xDA, 0xDB, 0xD9, 0xDC}, 'U');
    fold({0xFA, 0xFB, 0xF9, 0xFC}, 'u');
    fold({0x27, 0x22}, ' ');
    fold({0xBA, 0xAA}, '.');
    return table;
}

constexpr std::array<Byte, 256> kFoldTable{makeFoldTable()};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Insert at a 1-based position; a position past the end appends (QString::insert would pad).
void insertAt(QString &text, qsizetype position, QChar mark)
{
    text.insert(std::min(position - 1, text.size()), mark);
}

// QJsonValue keeps integers that fit 64 bits exactly; other numbers are doubles, rendered in
// the shortest form that reads back to the same value, integral ones without a fraction.
QString numberText(const QJsonValue &value)
{
    const QVariant variant{value.toVariant()};
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    const double number{value.toDouble()};
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e21)
        return QString::number(number, 'f', 0);
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString somentenumeros(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (isDigit(c))
            digits.append(c);
    }
    return digits;
}

QString tiraacentos(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        char16_t unit{c.unicode()};
        // One character per code unit: a closest form of more than one character, or a half of a
        // surrogate pair, becomes the substitute.
        if (!c.isSurrogate() && !inCp1252(unit)) {
            const QString closest{closestCp1252(unit)};
            unit = closest.size() == 1 ? closest[0].unicode() : char16_t{kSubstitute};
        }
        folded.append(QChar{fromCp1252(kFoldTable[toCp1252(unit)])});
    }
    return folded;
}

QString erpText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        if (inCp1252(codePoint)) {
            out.append(QChar{static_cast<char16_t>(codePoint)});
            continue;
        }
        const QString closest{closestCp1252(codePoint)};
        out.append(closest.isEmpty() ? QString{QChar{char16_t{kSubstitute}}} : closest);
    }
    return out;
}

QString foldedName(const QString &text)
{
    QString upper{text};
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar{static_cast<char16_t>(c.unicode() - u'a' + u'A')};
    }
    return tiraacentos(upper);
}

QString comparedName(const QString &text)
{
    return tiraacentos(text).toUpper().simplified();
}

QString valorjson(const QString &name, const QString &json)
{
    if (json.isEmpty())
        return {};
    QJsonParseError parseError{};
    const QJsonDocument document{QJsonDocument::fromJson(json.toUtf8(), &parseError)};
    // The text is shop data (tax numbers, phones): the message names the fault, not the content.
    if (parseError.error != QJsonParseError::NoError)
        throw ConversionError{
            u"The text is not a JSON object: %1 at offset %2"_s.arg(parseError.errorString()).arg(parseError.offset)};
    // PHP encodes an empty array of fields as [] rather than {}.
    if (document.isArray() && document.array().isEmpty())
        return {};
    if (!document.isObject())
        throw ConversionError{u"The text is not a JSON object"_s};

    const QJsonValue value{document.object().value(name)};
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument{value.toObject()}.toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument{value.toArray()}.toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QString columnJsonMember(const QString &column, const QString &name, const QString &json)
{
    try {
        return valorjson(name, json);
    } catch (const ConversionError &e) {
        throw ConversionError{u"campo %1 não é um objeto JSON válido: %2"_s.arg(column, e.message())};
    }
}

QString formatacep(const QString &text)
{
    return text.left(5) + u'-' + text.mid(5, 3);
}

QString formatacpf(const QString &text)
{
    QString cpf{somentenumeros(text)};
    insertAt(cpf, 4, u'.');
    insertAt(cpf, 8, u'.');
    insertAt(cpf, 12, u'-');
    return cpf;
}

QString formatatelefone(const QString &text)
{
    QString digits{somentenumeros(text)};
    if (digits.startsWith(u'0'))
        digits.remove(0, 1);

    const auto area = [&digits] { return u'(' + digits.left(2) + u") "_s; };
    switch (digits.size()) {
    case 9:
        // The nine-digit form keeps the width of the ten-digit one: two blanks after ")".
        return area() + u' ' + digits.mid(2, 3) + u'-' + digits.mid(5, 4);
    case 10:
        return area() + digits.mid(2, 4) + u'-' + digits.mid(6, 4);
    case 11:
        return area() + digits.mid(2, 1) + u'-' + digits.mid(3, 4) + u'-' + digits.mid(7, 4);
    default:
        return u"(00) 0000-0000"_s;
    }
}

std::optional<int> tryToIntStrict(const QString &text)
{
    qsizetype i{0};
    bool negative{false};
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;

    // Accumulate the magnitude in 64 bits; anything past the int range fails on the way.
    constexpr std::int64_t limit{std::int64_t{std::numeric_limits<int>::max()} + 1};
    std::int64_t magnitude{0};
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int toIntStrict(const QString &text)
{
    if (const std::optional<int> value{tryToIntStrict(text)})
        return *value;
    throw ConversionError{u"'%1' is not a valid integer value"_s.arg(text)};
}

} // namespace vitrana
