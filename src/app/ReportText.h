#pragma once

#include "data/Value.h"

#include <QDateTime>
#include <QString>

namespace vitrana {

// What the reports (Reports.h) write alike.

/// A value as the reports show it: NULL, a number, a quoted text (cut at 80 characters, line
/// breaks escaped), the size of bytes, an ISO date or a time.
QString valueText(const Value &value);
/// A time in UTC, ISO 8601, as the JSON reports give it.
QString utcText(const QDateTime &time);

} // namespace vitrana
