#pragma once

namespace vitrana {

/// A named instant of the run where dying must lose nothing, for the crash tests.
///
/// In a build with crash points (the CMake option VITRANA_CRASH_POINTS, on in the test build and
/// off in release and package builds) the process ends itself at once, as kill -9 would, when it
/// passes the point that the environment variable VITRANA_CRASH_AT names: "order.committed" dies
/// at its first passage, "order.committed@3" at its third. Without crash points, or without the
/// variable, nothing happens.
///
/// The points:
/// - "customer.written": a shop customer's ERP row is written, its shop flag not yet;
/// - "customer.flagged": the shop flags of a page of customers are set;
/// - "order.item.written": one of an order's ERP items is written, the next ones not yet;
/// - "order.written": an order's ERP rows are written, not yet committed;
/// - "order.committed": an order's ERP rows are committed, its shop flag (set with those of its
///   page of orders) not yet;
/// - "order.flagged": the shop flags of a page of orders are set;
/// - "catalogue.chunk.sent": a catalogue chunk's shop writes are sent, its ERP flags not yet;
/// - "catalogue.chunk.flagged": a chunk's rows are flagged, the flags of a second table (a
///   product's price) not yet;
/// - "status.pushed": the statuses of a page of pushes are in the shop, their ERP orders not yet
///   flagged.
void crashPoint(const char *name);

} // namespace vitrana
