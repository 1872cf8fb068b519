// What the reports write alike: a value and a time, for the command line.
// Talks to no server.
#include "app/ReportText.h"

namespace vitrana {

namespace {

constexpr qsizetype longestText = 80;

} // namespace

QString valueText(const Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return QStringLiteral("NULL");
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 15);
    if (const auto *s = std::get_if<QString>(&value)) {
        QString text = *s;
        text.replace(u'\n', QLatin1String("\\n")).replace(u'\r', QLatin1String("\\r"));
        if (text.size() > longestText)
            text = text.left(longestText) + QStringLiteral("…");
        return u'"' + text + u'"';
    }
    if (const auto *b = std::get_if<QByteArray>(&value))
        return QStringLiteral("(%1 bytes)").arg(b->size());
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate);
    if (const auto *t = std::get_if<QTime>(&value))
        return t->toString(QStringLiteral("HH:mm:ss"));
    return std::get<QDateTime>(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

} // namespace vitrana
