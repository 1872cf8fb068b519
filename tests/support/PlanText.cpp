/*
 * Renders values and row changes as single-line text for test assertions; changeText uses
 * valueText for each key assignment and for each column's before and after values.
 */
#include "PlanText.h"

#include <QStringList>

namespace vitrana::test {

using namespace Qt::StringLiterals;

QString valueText(const Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return u"NULL"_s;
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&value))
        return QString::number(*d);
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate);
    // Any other alternative of Value shows as ?.
    return u"?"_s;
}

QString changeText(const RowChange &change, bool insertedValues)
{
    // Indexed by the Kind's integer value, so this list must follow the order of the enum's
    // members.
    const char *kinds[] = {"insert", "update", "delete", "statement"};
    QStringList key;
    for (const Assignment &k : change.key)
        key << k.name + u'=' + valueText(k.value);
    QString text = QString::fromLatin1(kinds[static_cast<int>(change.kind)]) + u' ' + change.table + u" ["_s
                   + key.join(u',') + u']';
    // Updates, deletes and statements always list their columns; an insert lists them only with
    // insertedValues, so without it an insert reads just "insert table [id=1]".
    if (change.kind != RowChange::Kind::Insert || insertedValues)
        for (const ColumnChange &c : change.columns)
            text += u' ' + c.column + u':' + valueText(c.before) + u'>' + valueText(c.after);
    return text;
}

} // namespace vitrana::test
