#include "sync/ActivityLog.h"

#include "data/Cad.h"
#include "sync/RunView.h"
#include "text/Error.h"

#include <cstdio>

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
    Query &q = m_cad.qauxlog;
    q.close();
    q.setSql(insertLog);
    q.setParamText(QStringLiteral("descricao"), text);
    q.execute();
}

void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message)
{
    log.mostrastatus(prefix + message, QString{}, true);
    try {
        log.gravalog(message);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vitrana: activity log not written (%s): %s\n", qUtf8Printable(errorText(e)),
                     qUtf8Printable(message));
    }
}

} // namespace vitrana
