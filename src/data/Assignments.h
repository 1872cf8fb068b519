#pragma once

#include "data/KeyedUpsert.h"

namespace vitrana {

// Short builders for the columns and keys a statement binds.
Assignment integer(const QString &name, qint64 value);
Assignment number(const QString &name, double value);
Assignment text(const QString &name, const QString &value);
Assignment date(const QString &name, const QDate &value);
Assignment dateTime(const QString &name, const QDateTime &value);

} // namespace vitrana
