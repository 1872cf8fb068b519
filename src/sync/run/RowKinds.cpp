// The one list of the kinds of row a run moves (brands to status pushes), with every name each
// goes by; it talks to no server.
#include "sync/run/RowKinds.h"

#include "data/Cad.h"
#include "data/SentFlag.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Catalogue rows a step went through: added, updated and unchanged together, so a row the shop
// already held as it was still counts as handled.
int sentRows(const RunSummary::Sent &sent)
{
    return sent.added + sent.updated + sent.unchanged;
}

} // namespace

QString RowKindEntry::direction() const
{
    // Only the source decides: the status push reads ERP rows, so it is "sent" like the catalogue,
    // and customers and orders are "received".
    return source == RowSource::Erp ? u"sent"_s : u"received"_s;
}

// Built once, on the first call, and shared by every caller. Its entries follow the enum's order,
// Brands to StatusPushes, which rowKind relies on; listed only moves units up to second place, and
// only the two shop kinds and the push leave sent null.
const QList<RowKindEntry> &rowKinds()
{
    // clang-format off
    static const QList<RowKindEntry> kinds{
        {.kind = RowKind::Brands, .step = RunStep::Brands, .key = u"brands"_s, .label = u"marcas"_s,
         .runError = u"Erro ao enviar marcas. Erro: "_s, .source = RowSource::Erp, .catalogue = true, .listed = 0,
         .list = &Cad::qmarca, .flag = &marcaSent(), .sent = &RunSummary::brands,
         .handled = [](const RunSummary &s) { return sentRows(s.brands); }},
        {.kind = RowKind::Groups, .step = RunStep::Groups, .key = u"groups"_s, .label = u"grupos"_s,
         .runError = u"Erro ao enviar grupos. Erro: "_s, .source = RowSource::Erp, .catalogue = true, .listed = 2,
         .list = &Cad::qgrupo, .flag = &grupoSent(), .sent = &RunSummary::groups,
         .handled = [](const RunSummary &s) { return sentRows(s.groups); }},
        {.kind = RowKind::Subgroups, .step = RunStep::Subgroups, .key = u"subgroups"_s, .label = u"subgrupos"_s,
         .runError = u"Erro ao enviar subgrupo. Erro: "_s, .source = RowSource::Erp, .catalogue = true, .listed = 3,
         .list = &Cad::qsubgrupo, .flag = &subgrupoSent(), .sent = &RunSummary::subgroups,
         .handled = [](const RunSummary &s) { return sentRows(s.subgroups); }},
        {.kind = RowKind::Units, .step = RunStep::Units, .key = u"units"_s, .label = u"unidades"_s,
         .runError = u"Erro ao enviar unidade. Erro: "_s, .source = RowSource::Erp, .catalogue = true, .listed = 1,
         .list = &Cad::qunidade, .flag = &unidadeSent(), .sent = &RunSummary::units,
         .handled = [](const RunSummary &s) { return sentRows(s.units); }},
        // Hidden products switched off are product rows sent too.
        {.kind = RowKind::Products, .step = RunStep::Products, .key = u"products"_s, .label = u"produtos"_s,
         .runError = u"Erro no envio de produtos: "_s, .source = RowSource::Erp, .catalogue = true, .listed = 4,
         .list = &Cad::qproduto, .flag = &produtoSent(), .sent = &RunSummary::products,
         .handled = [](const RunSummary &s) { return sentRows(s.products) + s.hiddenSwitchedOff; }},
        {.kind = RowKind::Customers, .step = RunStep::Customers, .key = u"customers"_s, .label = u"clientes"_s,
         .runError = u"Erro no recebimento de clientes. Erro: "_s, .source = RowSource::Shop, .catalogue = false,
         .listed = 5, .list = &Cad::qcliente_externo, .flag = &customerSent(), .sent = nullptr,
         .handled = [](const RunSummary &s) { return s.customersAdded + s.customersUpdated; }},
        {.kind = RowKind::Orders, .step = RunStep::Orders, .key = u"orders"_s, .label = u"pedidos"_s,
         .runError = u"Erro ao receber dados de pedidos: "_s, .source = RowSource::Shop, .catalogue = false,
         .listed = 6, .list = &Cad::qpedidos, .flag = &orderSent(), .sent = nullptr,
         .handled = [](const RunSummary &s) { return s.ordersImported; }},
        // The push flags the ERP orders in statements of its own, not through a SentFlag.
        {.kind = RowKind::StatusPushes, .step = RunStep::StatusPush, .key = u"status_pushes"_s,
         .label = u"situações de pedidos"_s, .runError = u"Erro ao atualizar situação de pedidos: "_s,
         .source = RowSource::Erp, .catalogue = false, .listed = 7, .list = &Cad::qsituacaopedidos, .flag = nullptr,
         .sent = nullptr, .handled = [](const RunSummary &s) { return s.statusesPushed; }},
    };
    // clang-format on
    return kinds;
}

const QList<RowKindEntry> &rowKindsListed()
{
    // A sorted copy made once by a lambda called on the spot; the listed values are distinct, 0 to
    // 7, so the unstable sort still gives one order: brands, units, groups, subgroups, products,
    // customers, orders, status pushes.
    static const QList<RowKindEntry> listed = [] {
        QList<RowKindEntry> kinds = rowKinds();
        std::sort(kinds.begin(), kinds.end(),
                  [](const RowKindEntry &a, const RowKindEntry &b) { return a.listed < b.listed; });
        return kinds;
    }();
    return listed;
}

const RowKindEntry &rowKind(RowKind kind)
{
    // Indexes by the enum's value, with no check: RowKind::Units is 3 and entry 3 is units, and a
    // new kind out of its enum place would return another kind's entry.
    return rowKinds()[static_cast<qsizetype>(kind)];
}

const RowKindEntry *rowKindWithKey(const QString &key)
{
    const QList<RowKindEntry> &kinds = rowKinds();
    // The keys are distinct, so the first match is the only one; QString compares
    // case-sensitively, so a key differing only in case finds none.
    const auto it = std::find_if(kinds.cbegin(), kinds.cend(), [&](const RowKindEntry &k) { return k.key == key; });
    // Points into the static list, so it stays valid until the program ends.
    return it == kinds.cend() ? nullptr : &*it;
}

const RowKindEntry *rowKindOfStep(RunStep step)
{
    const QList<RowKindEntry> &kinds = rowKinds();
    // Each step is named by one entry at most; a step no entry names gives nullptr.
    const auto it = std::find_if(kinds.cbegin(), kinds.cend(), [&](const RowKindEntry &k) { return k.step == step; });
    return it == kinds.cend() ? nullptr : &*it;
}

} // namespace vitrana
