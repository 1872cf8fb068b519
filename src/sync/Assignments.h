#pragma once

#include "data/KeyedUpsert.h"

namespace vitrana {

class Query;

// Short builders for the columns and keys a phase writes.
Assignment integer(const QString &name, qint64 value);
Assignment number(const QString &name, double value);
Assignment text(const QString &name, const QString &value);
Assignment date(const QString &name, const QDate &value);
Assignment dateTime(const QString &name, const QDateTime &value);

/// Binds shop text to a parameter bound for a Latin-1 ERP column: characters the column cannot
/// hold are folded (erpText), so that shop text never makes the ERP refuse a row.
void setErpText(Query &statement, const QString &name, const QString &value);

} // namespace vitrana
