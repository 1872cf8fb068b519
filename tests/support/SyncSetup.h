#pragma once

#include "RecordingView.h"
#include "TestDatabase.h"

#include "app/Core.h"
#include "sync/run/Clock.h"
#include "sync/run/RunContext.h"

#include <memory>

namespace vitrana::test {

// The literal operator alone: a header brings no whole namespace into its includers.
using Qt::Literals::StringLiterals::operator""_s;

/// A clock that stands still unless told otherwise.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return current; }
    /// The same moment, read as the workstation's local time.
    QDateTime utcNow() const override { return QDateTime{current.date(), current.time(), Qt::LocalTime}.toUTC(); }
    QDateTime current{naiveDateTime(QDate{2026, 12, 13}, QTime{10, 30, 0})};
};

/// An ERP database and a shop database of their own (schemas from db/), the core as the front ends
/// make it, pointed at them with settings for a monitored OpenCart run (company 1, price table 1,
/// language 1, the shop's whole order history imported: PEDIDOS_DESDE=TUDO), a recording view and
/// a fixed clock. The sync tests and the sync benchmark share it.
class SyncSetup
{
public:
    SyncSetup();

    /// Switches the settings to WordPress mode.
    void useWordPress();
    /// A context for calling one phase directly, with both links connected and the parameters row
    /// open, as the run hands them to its phases.
    RunContext &context(ShopMode mode = ShopMode::OpenCart);

    TestDatabase erp{{u"erp.sql"_s, u"erp-indexes.sql"_s}};
    TestDatabase shop{{u"shop.sql"_s, u"shop-indexes.sql"_s}};
    RecordingView view;
    FixedClock clock;
    Core core{view, clock};
    Settings &settings{core.settings};
    Cad &cad{core.cad};
    ActivityLog &log{core.log};
    QTimer &syncTimer{core.syncTimer};
    Synchronizer &sync{core.synchronizer};

private:
    std::unique_ptr<RunContext> m_context;
};

} // namespace vitrana::test
