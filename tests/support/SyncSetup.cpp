/*
 * Builds the default settings for the sync tests against the two fresh databases and configures
 * the core's connections from them. context then opens both links and the parameters query before
 * making a run context for one phase.
 */
#include "SyncSetup.h"

#include "sync/servers/ConnectionSetup.h"

namespace vitrana::test {

using namespace Qt::StringLiterals;

SyncSetup::SyncSetup()
{
    connectSettings(settings, erp, shop);
    settings.empresa = 1;
    settings.usuario = 1;
    settings.tabela = 1;
    settings.tipomovimento = 1;
    settings.setor = 1;
    settings.linguagem = 1;
    settings.monitoring = true;
    settings.shopMode = ShopMode::OpenCart;
    // The suite's orders are history on purpose.
    settings.pedidosDesde = u"TUDO"_s;
    configureConnections(cad, settings);
}

void SyncSetup::useWordPress()
{
    settings.shopMode = ShopMode::WordPress;
}

RunContext &SyncSetup::context(ShopMode mode)
{
    cad.con.open();
    cad.con_externo.open();
    // Closed first so that the new empresa parameter takes effect when it reopens.
    cad.qparametros.close();
    cad.qparametros.setParamInt(u"empresa"_s, settings.empresa);
    cad.qparametros.open();
    m_context = std::make_unique<RunContext>(cad, settings, log, clock, mode);
    return *m_context;
}

} // namespace vitrana::test
