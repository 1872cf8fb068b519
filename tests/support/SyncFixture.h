#pragma once

#include "QtPrinters.h"
#include "RecordingView.h"
#include "TestDatabase.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/ActivityLog.h"
#include "sync/Clock.h"
#include "sync/RunContext.h"
#include "sync/Synchronizer.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace vitrana::test {

/// A clock that stands still unless told otherwise.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return current; }
    QDateTime current{naiveDateTime(QDate{2026, 12, 13}, QTime{10, 30, 0})};
};

/// An ERP database and a shop database of their own (schemas from db/), the data module pointed at
/// them, settings for a monitored OpenCart run (company 1, price table 1, language 1), a recording
/// view, a fixed clock and the run itself.
class SyncFixture : public ::testing::Test
{
protected:
    SyncFixture();

    /// Switches the settings to WordPress mode.
    void useWordPress();
    /// A context for calling one phase directly, with both links connected and the parameters row
    /// open, as the run hands them to its phases.
    RunContext &context(ShopMode mode = ShopMode::OpenCart);

    TestDatabase erp{{QStringLiteral("erp.sql")}};
    TestDatabase shop{{QStringLiteral("shop.sql")}};
    Settings settings;
    Cad cad;
    RecordingView view;
    ActivityLog log{cad, view};
    FixedClock clock;
    QTimer syncTimer;
    Synchronizer sync{cad, settings, log, clock, syncTimer};

private:
    std::unique_ptr<RunContext> m_context;
};

} // namespace vitrana::test
