#pragma once

#include "data/Value.h"

#include <QList>
#include <QString>

namespace vitrana {

/// What the database says about one result column.
struct Field
{
    enum class Kind { Integer, Number, Decimal, Text, Blob, Date, Time, DateTime };

    QString name;     ///< name in the result (alias)
    QString orgName;  ///< column name in its table; empty for computed columns
    QString orgTable; ///< table the column comes from; empty for computed columns
    QString database; ///< database of that table
    Kind kind{Kind::Text};
    int width{0}; ///< maximum characters of a fixed-width text column; 0 when unlimited
    bool primaryKey{false};
    bool autoIncrement{false};
    bool binary{false}; ///< bytes without a character set
};

/// The rows a statement returned, all of them, read before the caller looks at the first.
struct ResultSet
{
    QList<Field> fields;
    QList<QList<Value>> rows;
};

/// What a statement that returns no rows reports.
struct ExecResult
{
    qint64 affectedRows{0};
    qint64 insertId{0};
};

} // namespace vitrana
