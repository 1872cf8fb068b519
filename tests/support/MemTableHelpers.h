#pragma once

#include "rest/MemTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace vitrana::test {

/// The JSON object or array that @p text holds, as the shop's answers bring it.
inline QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray{text});
    return document.isArray() ? QJsonValue{document.array()} : QJsonValue{document.object()};
}

/// Every record's value of @p field, in record order.
inline QStringList column(const MemTable &table, const QString &field)
{
    QStringList values;
    for (int row = 0; row < table.recordCount(); ++row)
        values << table.value(row, table.fieldIndex(field));
    return values;
}

} // namespace vitrana::test
