#pragma once

#include "data/KeyedUpsert.h"

#include <QList>

namespace vitrana {

class Query;

/// The rows @p list would hold with these parameter values, counted by the server with the
/// list's own text (see countingSelect). Throws what the database throws.
int countRows(const Query &list, const QList<Assignment> &params = {});

} // namespace vitrana
