#include "sync/run/ActivityLog.h"

#include "data/Cad.h"
#include "sync/run/RunView.h"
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

void ActivityLog::writeRowOrWarn(const QString &text, const QString &shown)
{
    try {
        gravalog(text);
        m_lastFailure.clear();
    } catch (const std::exception &e) {
        // The text itself is on the screen already. The reason is told once: not when it is the
        // error just shown (the ERP link that failed is the log's own), nor again for every line.
        const QString reason{errorText(e)};
        const bool told{reason == m_lastFailure || (!shown.isEmpty() && shown.contains(reason))};
        m_lastFailure = reason;
        if (!told)
            m_view.showLogFailure(QStringLiteral("registro de atividades não gravado: %1").arg(reason));
    }
}

void ActivityLog::gravalog(const QString &text)
{
    if (m_dryRun)
        return;
    Query &q = m_cad.qauxlog;
    q.close();
    q.setSql(insertLog);
    q.setParamText(QStringLiteral("descricao"), text);
    q.execute();
}

void logLine(ActivityLog &log, const QString &text)
{
    log.writeRowOrWarn(text, {});
}

void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message)
{
    log.view().showError(prefix + message);
    log.writeRowOrWarn(message, message);
}

} // namespace vitrana
