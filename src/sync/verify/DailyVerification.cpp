// The daily verification: once a day when CONFERENCIA_DIARIA is on, its counts and the shop's new cancellations go to the activity log.
// Reads the ERP server (con) and the shop server (con_externo) through ShopVerifier; logs on the ERP.
#include "sync/verify/DailyVerification.h"

#include "config/Settings.h"
#include "sync/imports/ShopCancellation.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/verify/ShopVerifier.h"

namespace vitrana {

DailyVerification::DailyVerification(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock)
    : m_cad{cad}
    , m_settings{settings}
    , m_log{log}
    , m_clock{clock}
{}

bool DailyVerification::runIfDue()
{
    const QDate today = m_clock.now().date();
    if (!m_settings.conferenciaDiaria || m_lastDay == today)
        return false;
    m_lastDay = today;
    ShopVerifier verifier{m_cad, m_settings, m_log, m_clock};
    verifier.memory = memory;
    const VerifyReport report = verifier.verify();
    logLine(m_log, verifySummary(report));
    m_cancellationsSaid = sayShopCancellations(m_log, report.shopCancellations);
    return true;
}

} // namespace vitrana
