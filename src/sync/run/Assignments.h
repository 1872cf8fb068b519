#pragma once

#include "data/KeyedUpsert.h"

namespace vitrana {

class Cad;
class Query;
class RunContext;

// Short builders for the columns and keys a phase writes.
Assignment integer(const QString &name, qint64 value);
Assignment number(const QString &name, double value);
Assignment text(const QString &name, const QString &value);
Assignment date(const QString &name, const QDate &value);
Assignment dateTime(const QString &name, const QDateTime &value);

/// Binds shop text to a parameter bound for a Latin-1 ERP column: characters the column cannot
/// hold are folded (erpText), so that shop text never makes the ERP refuse a row.
void setErpText(Query &statement, const QString &name, const QString &value);
/// The same for a parameter named after its column @p column of ERP table @p table, also cut to
/// the column's width (ErpTextWidths). Throws DbError when the widths cannot be read.
void setErpText(Query &statement, const QString &table, const QString &column, const QString &value);

/// Closes the shop link after a group of shop writes, and with it every shop query those writes
/// left open; the next shop query opens the link again. Row by row, the upload phases close it at
/// fixed points of each row, and those points are part of their behaviour: no shop link is held
/// while the run yields to the window between rows. The price is one reconnect per closing, which
/// sync_bench counts. The chunked upload keeps the link, and the statements prepared on it, from
/// chunk to chunk and phase to phase; the run closes it at its end. While @p run holds its lock on
/// the shop link, which would go with the link, only the queries are closed.
void closeShopLink(RunContext &run);

} // namespace vitrana
