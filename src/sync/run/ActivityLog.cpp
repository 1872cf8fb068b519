#include "sync/run/ActivityLog.h"

#include "data/Cad.h"
#include "sync/run/RunView.h"
#include "text/Error.h"

namespace vitrana {

const QString ActivityLog::insertRow = QStringLiteral(
    "insert into log_monitor(data, hora, monitor, descricao)values(current_date, current_time, \"VITRANA\", :descricao)");
const QString ActivityLog::newestRows = QStringLiteral("select * from log_monitor order by codigo desc limit 100");
const QStringList ActivityLog::newestRowsColumns{QStringLiteral("codigo"), QStringLiteral("data"), QStringLiteral("hora"),
                                                 QStringLiteral("monitor"), QStringLiteral("descricao")};
const QString ActivityLog::deleteAllRows = QStringLiteral("delete from log_monitor");
// The kind and key of a failed row are our own words and digits, never wildcards.
const QString ActivityLog::lastOwnRowLike = QStringLiteral(
    "select descricao from log_monitor where monitor = \"VITRANA\" and descricao like :inicio "
    "order by codigo desc limit 1");
const QString ActivityLog::lastRowLike = QStringLiteral(
    "select data, hora, descricao from log_monitor where descricao like :resumo order by codigo desc limit 1");
const QString ActivityLog::deleteOldOwnRowsLike = QStringLiteral(
    "delete from log_monitor where monitor = \"VITRANA\" and descricao like :resumo "
    "and data < date_sub(current_date, interval :dias day)");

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
    q.setSql(insertRow);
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
