// The one list of the kinds of row a run moves (brands to status pushes), with every name each
// goes by; it talks to no server.
#include "sync/run/RowKinds.h"

#include "data/Cad.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

int sentRows(const RunSummary::Sent &sent)
{
    return sent.added + sent.updated + sent.unchanged;
}

const QString codigo = u"codigo"_s;

} // namespace

QString RowKindEntry::direction() const
{
    return source == RowSource::Erp ? u"sent"_s : u"received"_s;
}

const QList<RowKindEntry> &rowKinds()
{
    static const QList<RowKindEntry> kinds{
        {RowKind::Brands, RunStep::Brands, u"brands"_s, u"marcas"_s, u"Erro ao enviar marcas. Erro: "_s,
         RowSource::Erp, true, 0, &Cad::qmarca, u"marca"_s, codigo, &RunSummary::brands,
         [](const RunSummary &s) { return sentRows(s.brands); }},
        {RowKind::Groups, RunStep::Groups, u"groups"_s, u"grupos"_s, u"Erro ao enviar grupos. Erro: "_s,
         RowSource::Erp, true, 2, &Cad::qgrupo, u"grupo"_s, codigo, &RunSummary::groups,
         [](const RunSummary &s) { return sentRows(s.groups); }},
        {RowKind::Subgroups, RunStep::Subgroups, u"subgroups"_s, u"subgrupos"_s, u"Erro ao enviar subgrupo. Erro: "_s,
         RowSource::Erp, true, 3, &Cad::qsubgrupo, u"subgrupo"_s, codigo, &RunSummary::subgroups,
         [](const RunSummary &s) { return sentRows(s.subgroups); }},
        {RowKind::Units, RunStep::Units, u"units"_s, u"unidades"_s, u"Erro ao enviar unidade. Erro: "_s,
         RowSource::Erp, true, 1, &Cad::qunidade, u"unidade"_s, codigo, &RunSummary::units,
         [](const RunSummary &s) { return sentRows(s.units); }},
        // Hidden products switched off are product rows sent too.
        {RowKind::Products, RunStep::Products, u"products"_s, u"produtos"_s, u"Erro no envio de produtos: "_s,
         RowSource::Erp, true, 4, &Cad::qproduto, u"produto"_s, codigo, &RunSummary::products,
         [](const RunSummary &s) { return sentRows(s.products) + s.hiddenSwitchedOff; }},
        {RowKind::Customers, RunStep::Customers, u"customers"_s, u"clientes"_s,
         u"Erro no recebimento de clientes. Erro: "_s, RowSource::Shop, false, 5, &Cad::qcliente_externo,
         u"oc_customer"_s, u"customer_id"_s, nullptr,
         [](const RunSummary &s) { return s.customersAdded + s.customersUpdated; }},
        {RowKind::Orders, RunStep::Orders, u"orders"_s, u"pedidos"_s, u"Erro ao receber dados de pedidos: "_s,
         RowSource::Shop, false, 6, &Cad::qpedidos, u"oc_order"_s, u"order_id"_s, nullptr,
         [](const RunSummary &s) { return s.ordersImported; }},
        {RowKind::StatusPushes, RunStep::StatusPush, u"status_pushes"_s, u"situações de pedidos"_s,
         u"Erro ao atualizar situação de pedidos: "_s, RowSource::Erp, false, 7, &Cad::qsituacaopedidos, QString{},
         QString{}, nullptr, [](const RunSummary &s) { return s.statusesPushed; }},
    };
    return kinds;
}

const QList<RowKindEntry> &rowKindsListed()
{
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
    return rowKinds()[static_cast<qsizetype>(kind)];
}

const RowKindEntry *rowKindWithKey(const QString &key)
{
    const QList<RowKindEntry> &kinds = rowKinds();
    const auto it = std::find_if(kinds.cbegin(), kinds.cend(), [&](const RowKindEntry &k) { return k.key == key; });
    return it == kinds.cend() ? nullptr : &*it;
}

const RowKindEntry *rowKindOfStep(RunStep step)
{
    const QList<RowKindEntry> &kinds = rowKinds();
    const auto it = std::find_if(kinds.cbegin(), kinds.cend(), [&](const RowKindEntry &k) { return k.step == step; });
    return it == kinds.cend() ? nullptr : &*it;
}

} // namespace vitrana
