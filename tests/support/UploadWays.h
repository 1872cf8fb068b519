#pragma once

#include "SyncSetup.h"

#include "sync/RunSummary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace vitrana::test {

/// Every table of the database, each row as quoted values in a fixed order.
QStringList sortedDump(const TestDatabase &db);

/// The first line where two dumps differ, or the empty text when they agree.
QString firstDifference(const QStringList &reference, const QStringList &chunked);

/// One way of uploading the catalogue (row by row or chunked): its own databases and core.
struct UploadWay
{
    explicit UploadWay(bool rowByRow)
        : rowByRow{rowByRow}
    {
    }

    /// Runs @p phases in a fresh context with chunks of @p chunk rows; records the statements sent.
    void send(ShopMode mode, int chunk, const std::function<void(RunContext &)> &phases);

    bool rowByRow;
    /// What the last upload sent to the ERP and to the shop.
    std::pair<quint64, quint64> statements;
    /// What the last upload's tally counted.
    RunSummary summary;
    SyncSetup setup;
};

} // namespace vitrana::test
