// What the reports write alike: a value and a time, for the command line.
// Talks to no server.
#include "app/ReportText.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// The cap counts characters after line breaks are escaped, so each break uses two of the 80.
constexpr qsizetype longestText = 80;

} // namespace

// Tests the variant's alternatives in turn; anything not matched above is taken as a QDateTime.
// Doubles keep 15 significant digits, so 0.1 prints as "0.1" and not with binary noise. A
// 100-character text becomes its first 80 characters plus "…", inside quotes.
QString valueText(const Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return u"NULL"_s;
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 15);
    if (const auto *s = std::get_if<QString>(&value)) {
        QString text = *s;
        text.replace(u'\n', QLatin1String("\\n")).replace(u'\r', QLatin1String("\\r"));
        if (text.size() > longestText)
            text = text.left(longestText) + u"…"_s;
        return u'"' + text + u'"';
    }
    if (const auto *b = std::get_if<QByteArray>(&value))
        return u"(%1 bytes)"_s.arg(b->size());
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate);
    if (const auto *t = std::get_if<QTime>(&value))
        return t->toString(u"HH:mm:ss"_s);
    return std::get<QDateTime>(value).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Converts to UTC before formatting, so the ISO text carries the UTC marker and does not depend on
// the machine's zone.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// The same wording serves the dry run and the status, so both reports count these customers alike.
QString shopDetailTakersText(int customers)
{
    return u"Clientes do ERP que receberiam o endereço e os telefones da loja: %1"_s.arg(customers);
}

} // namespace vitrana
