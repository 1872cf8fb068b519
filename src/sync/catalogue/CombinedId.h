#pragma once

#include <QString>

namespace vitrana {

class Query;

/// The shop category id of a subgroup: the decimal digits of its group's code followed by the
/// digits of its own code (group 12 and subgroup 5 give 125), read back as a 32-bit integer.
/// A NULL code gives no digits, so a row without subgroup gives its group's code.
/// Throws ConversionError when the digits are no valid 32-bit integer: none at all (both codes
/// NULL) or a value above 2147483647 (group 99999 with subgroup 99999).
int combinedId(const Query &row, const QString &groupColumn, const QString &subgroupColumn);

} // namespace vitrana
