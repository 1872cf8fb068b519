/*
 * Passes status messages straight to the run view and writes each log text as one log_monitor row
 * through the data module's shared qauxlog query.
 */
#include "app/ActivityLog.h"

#include "app/RunView.h"
#include "data/Cad.h"

namespace vitrana {

namespace {

// Date and time come from the database server; only the text is bound.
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
    Query &q = m_cad.qauxlog;
    q.close();
    q.setSql(insertLog);
    q.setParamText(QStringLiteral("descricao"), text);
    q.execute();
}

} // namespace vitrana
