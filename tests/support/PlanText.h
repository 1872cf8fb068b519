#pragma once

#include "data/RowChange.h"

#include <QString>

namespace vitrana::test {

/// A value as plain text: NULL as "NULL", numbers, texts and ISO dates as they are.
QString valueText(const Value &value);

/// A row change as "insert|update|delete|statement table [key=value,...] column:old>new ...";
/// the columns of an inserted row only with @p insertedValues.
QString changeText(const RowChange &change, bool insertedValues = true);

} // namespace vitrana::test
