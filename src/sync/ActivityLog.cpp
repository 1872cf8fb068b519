/*
 * Shows status through the RunView and writes ERP log rows through Cad's log query. logLine and
 * reportAndLog wrap gravalog so that a failing log write is shown in the view instead of thrown.
 */
#include "sync/ActivityLog.h"

#include "data/Cad.h"
#include "sync/RunView.h"
#include "text/Error.h"

namespace vitrana {

namespace {

const QString insertLog = QStringLiteral(
    "insert into log_monitor(data, hora, monitor, descricao)values(current_date, current_time, \"VITRANA\", :descricao)");

} // namespace

ActivityLog::ActivityLog(Cad &cad, RunView &view)
    : m_cad{cad}
    , m_view{view}
{
}

void ActivityLog::mostrastatus(const QString &message, const QString &label, bool show)
{
    m_view.showStatus(message, label, show);
}

void ActivityLog::gravalog(const QString &text)
{
    if (m_dryRun)
        return;
    Query &q = m_cad.qauxlog;
    // The query belongs to Cad and is reused for every log row, so it is closed before its
    // statement is replaced and bound again.
    q.close();
    q.setSql(insertLog);
    q.setParamText(QStringLiteral("descricao"), text);
    q.execute();
}

void logLine(ActivityLog &log, const QString &text)
{
    try {
        log.gravalog(text);
    } catch (const std::exception &e) {
        log.view().showLogFailure(QStringLiteral("activity log not written (%1): %2").arg(errorText(e), text));
    }
}

void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message)
{
    log.view().showError(prefix + message);
    logLine(log, message);
}

} // namespace vitrana
