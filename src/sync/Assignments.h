#pragma once

#include "data/KeyedUpsert.h"

namespace vitrana {

class Cad;
class Query;

// Short builders for the columns and keys a phase writes.
Assignment integer(const QString &name, qint64 value);
Assignment number(const QString &name, double value);
Assignment text(const QString &name, const QString &value);
Assignment date(const QString &name, const QDate &value);
Assignment dateTime(const QString &name, const QDateTime &value);

/// Flags the current row of a list as sent ("S"), through the list itself.
void markSent(Query &list);

/// Closes the shop link after a group of shop writes, and with it every shop query those writes
/// left open; the next shop query opens the link again. The upload phases close it at fixed points
/// of each row, and those points are part of their behaviour: no shop link is held while the run
/// yields to the window between rows, and a phase that wrote leaves none open behind it. The price
/// is one reconnect per closing, which sync_bench counts.
void closeShopLink(Cad &cad);

} // namespace vitrana
