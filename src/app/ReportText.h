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
/// The line of the dry run and the status that counts the ERP customers the customer import would
/// give the shop's address or phones.
QString shopDetailTakersText(int customers);

} // namespace vitrana
