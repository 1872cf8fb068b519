// The status display and activity log writer: what the operator sees, and the log rows the ERP keeps.
// Talks to the ERP server (con), table log_monitor.
#include "sync/run/ActivityLog.h"

#include "data/Cad.h"
#include "sync/run/RunView.h"
#include "text/Error.h"

using namespace Qt::StringLiterals;

namespace vitrana {

const QString ActivityLog::insertRow =
    u"insert into log_monitor(data, hora, monitor, descricao)values(current_date, current_time, \"VITRANA\", :descricao)"_s;
const QString ActivityLog::newestRows = u"select * from log_monitor order by codigo desc limit 100"_s;
const QStringList ActivityLog::newestRowsColumns{u"codigo"_s, u"data"_s, u"hora"_s, u"monitor"_s, u"descricao"_s};
const QString ActivityLog::deleteAllRows = u"delete from log_monitor"_s;
// The kind and key of a failed row are our own words and digits, never wildcards.
const QString ActivityLog::lastOwnRowLike =
    u"select descricao from log_monitor where monitor = \"VITRANA\" and descricao like :inicio "
    "order by codigo desc limit 1"_s;
const QString ActivityLog::ownRowsAmong =
    u"select distinct descricao from log_monitor where monitor = 'VITRANA' and descricao in (%1)"_s;
const QString ActivityLog::lastRowLike =
    u"select data, hora, descricao from log_monitor where descricao like :resumo order by codigo desc limit 1"_s;
const QString ActivityLog::deleteOldOwnRowsLike =
    u"delete from log_monitor where monitor = \"VITRANA\" and descricao like :resumo "
    "and data < date_sub(current_date, interval :dias day)"_s;

ActivityLog::ActivityLog(Cad &cad, RunView &view)
    : m_cad{cad}
    , m_view{view}
    , m_said{cad, *this}
{}

void ActivityLog::mostrastatus(const QString &message, const QString &label, bool show)
{
    m_view.showStatus(message, label, show);
}

void ActivityLog::writeRowOrWarn(const QString &text, const QString &shown)
{
    try {
        gravalog(text);
        m_said.forget(SaidTopic::LogFailure);
    } catch (const std::exception &e) {
        // The text itself is on the screen already. The reason is told once: not when it is the
        // error just shown (the ERP link that failed is the log's own), nor again for every line.
        const QString reason{errorText(e)};
        const QString line{u"registro de atividades não gravado: %1"_s.arg(reason)};
        if (!shown.isEmpty() && shown.contains(reason))
            m_said.note(SaidTopic::LogFailure, line);
        else
            m_said.say(SaidTopic::LogFailure, line);
    }
}

void ActivityLog::gravalog(const QString &text)
{
    if (m_dryRun)
        return;
    Query &q = m_cad.qauxlog;
    q.close();
    q.setSql(insertRow);
    q.setParamText(u"descricao"_s, text);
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
