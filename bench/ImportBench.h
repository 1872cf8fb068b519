#pragma once

namespace vitrana::bench {

/// The import of @p orders new shop orders (two items, three totals, a payment line) from
/// @p orders / 2 new shop customers, the shop behind a delaying proxy and the ERP on loopback:
/// prints the time, the statements and round trips per order and the peak memory of the process.
/// Returns 0 when every order and customer arrived and was flagged.
int importBench(int orders);

} // namespace vitrana::bench
