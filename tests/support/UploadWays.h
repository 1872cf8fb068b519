#pragma once

#include "DatabaseDump.h"
#include "SyncSetup.h"

#include "sync/run/RunSummary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

namespace vitrana::test {

/// A case of the equivalence tests: the shop mode, and whether the chunked upload speaks to the
/// servers as to MySQL servers (multi-row statements instead of array execution).
struct ChunkCase
{
    const char *name;
    ShopMode mode;
    bool portable;
};

/// Both modes, each by array execution and by the portable path.
inline const ChunkCase chunkCases[]{{"OpenCart", ShopMode::OpenCart, false},
                                    {"WordPress", ShopMode::WordPress, false},
                                    {"OpenCartPortable", ShopMode::OpenCart, true},
                                    {"WordPressPortable", ShopMode::WordPress, true}};

/// The statements an upload sent to each database.
struct Statements
{
    quint64 erp{0};
    quint64 shop{0};

    friend bool operator==(const Statements &, const Statements &) = default;
    friend void PrintTo(const Statements &s, std::ostream *out) { *out << "erp " << s.erp << ", shop " << s.shop; }
};

/// One way of uploading the catalogue (row by row or chunked): its own databases and core.
struct UploadWay
{
    /// @param portable both links speak to their servers as to MySQL servers.
    explicit UploadWay(bool rowByRow, bool portable = false);

    /// Runs @p phases in a fresh context with chunks of @p chunk rows; records the statements sent.
    void send(ShopMode mode, int chunk, const std::function<void(RunContext &)> &phases);

    bool rowByRow;
    /// What the last upload sent to the ERP and to the shop.
    Statements statements;
    /// What the last upload's tally counted.
    RunSummary summary;
    SyncSetup setup;
};

} // namespace vitrana::test
