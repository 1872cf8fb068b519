#pragma once

namespace vitrana {

/// How a run reads and writes where tests and benchmarks choose: the slow row-by-row references
/// that the chunked upload and the imports reading ahead are compared with, and the chunk sizes.
/// Whole runs keep the defaults.
struct RunOptions
{
    /// The catalogue (brands, groups, subgroups, units, products) goes out row by row, each with
    /// its own lookups and writes: the slow reference that the chunked upload is compared with.
    bool catalogueRowByRow{false};
    /// How many catalogue rows the chunked upload looks up and writes at once.
    int catalogueChunk{500};
    /// The customer and order imports read each one's shop rows (addresses; totals, items and
    /// payment comment) and its ERP lookups with statements of its own: the slow reference that
    /// the import reading ahead is compared with.
    bool importRowByRow{false};
    /// How many customers or orders the import reads ahead for, and flags, at once: each page
    /// costs a handful of round trips on the shop link.
    int importChunk{500};
};

} // namespace vitrana
