#pragma once

#include "data/KeyedUpsert.h"

#include <QList>
#include <QString>

namespace vitrana {

class Connection;
class Query;

/// The rows @p list would hold with these parameter values, counted by the server with the
/// list's own text (see countingSelect). Throws what the database throws.
int countRows(const Query &list, const QList<Assignment> &params = {});

/// The rows @p select would return on @p connection with these parameter values, counted by the
/// server in one statement, `select count(*) as total from ...` (see countingSelect); @p name
/// names the statement in errors. Throws what the database throws.
int countRows(Connection &connection, const QString &name, const QString &select,
              const QList<Assignment> &params = {});

} // namespace vitrana
