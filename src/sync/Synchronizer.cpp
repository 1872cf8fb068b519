#include "sync/Synchronizer.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/ActivityLog.h"
#include "sync/ConnectionSetup.h"
#include "sync/Phases.h"
#include "sync/RunContext.h"
#include "sync/RunView.h"
#include "text/Error.h"

#include <QTimer>


namespace vitrana {

namespace {

QString messageOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

/// Runs a callable when the scope ends, however it ends.
template<typename F>
class Finally
{
public:
    explicit Finally(F f)
        : m_f{std::move(f)}
    {
    }
    ~Finally() { m_f(); }
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    F m_f;
};

struct Step
{
    void (*phase)(RunContext &);
    const char *prefix;
};

// Run order and error prefixes of the phases that end with the customers.
const Step catalogueAndCustomers[] = {
    {sendBrands, "Erro ao enviar marcas. Erro: "},
    {sendGroups, "Erro ao enviar grupos. Erro: "},
    {sendSubgroups, "Erro ao enviar subgrupo. Erro: "},
    {sendUnits, "Erro ao enviar unidade. Erro: "},
    {sendProducts, "Erro no envio de produtos: "},
    {receiveCustomers, "Erro no recebimento de clientes. Erro: "},
};
const char parametersError[] = "Erro ao acessar os parametros do sistema. Erro: ";
const char ordersError[] = "Erro ao receber dados de pedidos: ";
const char statusPushError[] = "Erro ao atualizar situação de pedidos: ";

} // namespace

Synchronizer::Synchronizer(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock, QTimer &syncTimer)
    : m_cad{cad}
    , m_settings{settings}
    , m_log{log}
    , m_clock{clock}
    , m_syncTimer{syncTimer}
{
}

void Synchronizer::requestRun()
{
    if (m_running || !m_settings.monitoring)
        return;
    switch (m_settings.shopMode) {
    case ShopMode::OpenCart:
        sincronizaopencart();
        break;
    case ShopMode::WordPress:
        sincronizawordpress();
        break;
    case ShopMode::None:
        break;
    }
}

void Synchronizer::reportError(const QString &prefix, const QString &message)
{
    m_failed = true;
    reportAndLog(m_log, prefix, message);
}

bool Synchronizer::guarded(const QString &prefix, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        reportError(prefix, messageOf(e));
        return false;
    }
}

void Synchronizer::reconnect(Connection &connection, const ServerSettings &server)
{
    connection.close();
    setUpLink(connection, server, m_settings);
    connection.open();
}

void Synchronizer::openParameters()
{
    Query &q = m_cad.qparametros;
    q.close();
    q.setParamInt(QStringLiteral("empresa"), m_settings.empresa);
    q.open();
}

void Synchronizer::sincronizaopencart()
{
    if (m_running)
        return;
    m_running = true;
    m_failed = false;
    m_syncTimer.stop();
    // However the run ends, the timer runs again and the next start request is accepted.
    const Finally done{[this] {
        // A zero interval stands for a timer that never ticks; starting one would make it spin.
        if (m_syncTimer.interval() > 0)
            m_syncTimer.start();
        m_running = false;
    }};

    if (m_settings.shop.host.isEmpty() || m_settings.shop.database.isEmpty() || m_settings.erp.database.isEmpty())
        return;
    m_log.view().setLabel(m_settings.shop.host);

    if (!guarded(connectionErrorPrefix(), [this] {
            reconnect(m_cad.con, m_settings.erp);
            reconnect(m_cad.con_externo, m_settings.shop);
        }))
        return;
    if (!guarded(QString::fromUtf8(parametersError), [this] { openParameters(); }))
        return;

    RunContext run{m_cad, m_settings, m_log, m_clock, ShopMode::OpenCart};
    for (const Step &step : catalogueAndCustomers) {
        if (!guarded(QString::fromUtf8(step.prefix), [&] { step.phase(run); }))
            return;
    }
    if (!guarded(QString::fromUtf8(ordersError), [&] { receiveOrders(run); }))
        return;
    guarded(QString::fromUtf8(statusPushError), [&] { atualizasituacaopedidos(run); });
    m_log.mostrastatus(QStringLiteral("Sincronização de dados concluida!"), QStringLiteral("SINCRONIZAÇÃO CONCLUIDA"),
                       false);
}

void Synchronizer::sincronizawordpress()
{
    if (m_running)
        return;
    m_running = true;
    m_failed = false;
    const Finally done{[this] { m_running = false; }};

    if (m_settings.erp.host.isEmpty() || m_settings.erp.database.isEmpty())
        return;
    m_log.view().setLabel(m_settings.erp.host);

    if (!guarded(connectionErrorPrefix(), [this] { reconnect(m_cad.con, m_settings.erp); }))
        return;
    // The shop link keeps its settings and opens on demand; one lost in an earlier run is tried
    // afresh.
    m_cad.con_externo.forgetLoss();
    if (!guarded(QString::fromUtf8(parametersError), [this] { openParameters(); }))
        return;

    RunContext run{m_cad, m_settings, m_log, m_clock, ShopMode::WordPress};
    for (const Step &step : catalogueAndCustomers)
        guarded(QString::fromUtf8(step.prefix), [&] { step.phase(run); });
    guarded(QString::fromUtf8(ordersError), [&] { receiveOrders(run); });
    m_log.mostrastatus(QStringLiteral("Atualizando situações de pedidos"),
                       QStringLiteral("ATUALIZAÇÃO DE SITUAÇÕES DE PEDIDOS"), false);
    guarded(QString::fromUtf8(statusPushError), [&] { atualizasituacaopedidos(run); });
    m_log.mostrastatus(QStringLiteral("Atualização de situações concluida!"),
                       QStringLiteral("ATUALIZAÇÃO DE SITUAÇÃO CONCLUIDA"), false);
}

} // namespace vitrana
