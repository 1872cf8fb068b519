// The ERP rows of an imported order: the sales order, its instalments and items; undone, or checked whole.
// Writes and reads the ERP server (con); the shop's rows of the order are read already.
#include "sync/imports/ErpOrderRows.h"

#include "config/Settings.h"
#include "data/KeyedUpsert.h"
#include "data/Cad.h"
#include "sync/imports/ReadAhead.h"
#include "sync/run/Clock.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ErpTextWidths.h"
#include "text/Error.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// contacontabil is the literal 0. Every other column is bound by insertOrder.
const QString insertPedido =
    u"insert into pedido(sincronizado, contacontabil, historico, tabela_preco, id_integracao, orcamento, data, hora, "
    "usuario, realizado, cliente, status, nota, setor, tipomovimento, empresa, impresso, total_produto, total,"
    "subtotal, soma, frete, forma_pagto, condicao, observacao)values( :sincronizado,0, :historico, :tabela_preco, "
    ":id_integracao, :orcamento, :data, :hora, :usuario, :realizado, :cliente, :status, :nota, :setor, "
    ":tipomovimento, :empresa, :impresso, :total_produto, :total,:subtotal, :soma, :frete, :forma_pagto, :condicao, "
    ":observacao)"_s;

// valor and valor2 are bound to the same instalment value.
const QString insertParcela =
    u"insert into parcelas_pedido(pedido, parcela, valor, vencimento, valor2)values(:pedido, :parcela, :valor, "
    ":vencimento, :valor2)"_s;

// tipo and desconto are the same for every item: insertItems binds "S" and 0.
const QString insertItem =
    u"insert into items_pedido(pedido, produto, item, tipo, quantidade, valor, total, desconto, data)values(:pedido, "
    ":produto, :item, :tipo, :quantidade, :valor, :total, :desconto, :data)"_s;

// What an order that failed left on an ERP without transactions.
const QString deleteItems = u"delete from items_pedido where pedido = :pedido"_s;
const QString deleteInstalments = u"delete from parcelas_pedido where pedido = :pedido"_s;
// The order is keyed by codigo, but the placeholder is still :pedido, so undoOrder binds one
// parameter name for all three deletes.
const QString deleteOrder = u"delete from pedido where codigo = :pedido"_s;

// The items of an ERP order.
const QString erpOrderItems = u"select count(*) as itens from items_pedido where pedido = :pedido"_s;

} // namespace

// The order is read from the current row of cad.qpedidos, so the caller must have it positioned.
// The shop order id goes into both id_integracao and orcamento.
int insertOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente)
{
    Cad &cad = run.cad;
    const Settings &s = run.settings;
    const Query &order = cad.qpedidos;
    const qint64 orderId = order.asInteger(u"order_id"_s);
    const QDateTime added = order.asDateTime(u"date_added"_s);

    Query &q = cad.query1;
    // query1 is shared with insertInstalments, insertItems and undoOrder, so each one closes it
    // before setting its own SQL.
    q.close();
    q.setSql(insertPedido);
    q.setParamInt(u"sincronizado"_s, 0);
    q.setParamInt(u"historico"_s, cad.qparametros.asInteger(u"historico_venda"_s));
    q.setParamInt(u"tabela_preco"_s, s.tabela);
    q.setParamInt(u"id_integracao"_s, orderId);
    q.setParamInt(u"orcamento"_s, orderId);
    q.setParamDate(u"data"_s, added.date());
    // The time is kept apart from the date as zero-padded text. For example, 14:07:09 gives
    // "14:07:09".
    setErpText(q, u"hora"_s, added.time().toString(u"hh:mm:ss"_s));
    q.setParamInt(u"usuario"_s, s.usuario);
    q.setParamInt(u"realizado"_s, s.usuario);
    q.setParamInt(u"cliente"_s, cliente);
    q.setParamText(u"status"_s, u"A"_s);
    q.setParamInt(u"nota"_s, 2);
    q.setParamInt(u"setor"_s, s.setor);
    q.setParamInt(u"tipomovimento"_s, s.tipomovimento);
    q.setParamInt(u"empresa"_s, s.empresa);
    q.setParamText(u"impresso"_s, u"N"_s);
    // The shop subtotal fills total_produto, total and subtotal alike. Only soma and frete carry
    // their own values.
    q.setParam(u"total_produto"_s, totals.subtotal);
    q.setParam(u"total"_s, totals.subtotal);
    q.setParam(u"subtotal"_s, totals.subtotal);
    q.setParam(u"soma"_s, totals.soma);
    q.setParam(u"frete"_s, totals.frete);
    q.setParamInt(u"forma_pagto"_s, terms.forma);
    q.setParamInt(u"condicao"_s, terms.condicao);
    // The shipping method's name becomes the order's notes, cut to the width of pedido.observacao.
    setErpText(q, u"pedido"_s, u"observacao"_s, order.asString(u"shipping_method"_s));
    q.execute();
    // The insert's own id: the highest code holding this shop order may be another company's, or
    // one the ERP wrote meanwhile.
    return static_cast<int>(q.lastInsertId());
}

// An empty list writes no instalment. The counter starts at 0 and is incremented before binding,
// so three parcels are numbered 1, 2 and 3.
void insertInstalments(Cad &cad, int pedido, const QList<Instalment> &parcels)
{
    Query &q = cad.query1;
    q.close();
    q.setSql(insertParcela);
    int parcela = 0;
    for (const Instalment &i : parcels) {
        q.setParamInt(u"pedido"_s, pedido);
        q.setParamInt(u"parcela"_s, ++parcela);
        q.setParamFloat(u"valor"_s, i.valor);
        q.setParamDate(u"vencimento"_s, i.vencimento);
        q.setParamFloat(u"valor2"_s, i.valor);
        q.execute();
    }
}

// A product the ERP lacks still gets its item row. itemWarnings reports it from the returned list.
QList<qint64> insertItems(RunContext &run, int pedido, qint64 orderId, ReadAhead &items)
{
    Cad &cad = run.cad;
    Query &lines = cad.qitens;
    items.open(orderId);
    Query &q = cad.query1;
    q.close();
    q.setSql(insertItem);
    // Items are numbered from 1 in line order, just as instalments are.
    int item = 0;
    QList<qint64> products;
    for (lines.first(); !lines.eof(); lines.next()) {
        products << lines.asInteger(u"product_id"_s);
        q.setParamInt(u"pedido"_s, pedido);
        q.setParamInt(u"produto"_s, products.last());
        q.setParamInt(u"item"_s, ++item);
        q.setParamText(u"tipo"_s, u"S"_s);
        q.setParamFloat(u"quantidade"_s, lines.asFloat(u"quantity"_s));
        q.setParamFloat(u"valor"_s, lines.asFloat(u"price"_s));
        q.setParamFloat(u"total"_s, lines.asFloat(u"total"_s));
        q.setParamFloat(u"desconto"_s, 0);
        // The item date is the run clock's now, not the shop order's date.
        q.setParamDateTime(u"data"_s, run.clock.now());
        q.execute();
        // A stop at this point leaves an ERP order with fewer items than the shop's.
        // requireWholeOrder detects that case on a later run.
        crashPoint("order.item.written");
    }
    // qitens is closed here. requireWholeOrder reopens it through ReadAhead when it needs it.
    lines.close();
    return products;
}

// For example, products {7, 9, 7} with known {9} give a single warning for 7. An order without
// items gives only the no-items warning.
QStringList itemWarnings(qint64 orderId, const QList<qint64> &products, const QSet<qint64> &known)
{
    if (products.isEmpty())
        return {u"Pedido %1 da loja sem itens"_s.arg(orderId)};
    QStringList warnings;
    for (const qint64 product : products)
        if (!known.contains(product))
            warnings << u"Pedido %1 da loja: produto %2 não existe no ERP"_s.arg(orderId).arg(product);
    warnings.removeDuplicates();
    return warnings;
}

void undoOrder(RunContext &run, int pedido)
{
    // With a dry-run plan on the ERP connection nothing is deleted, so the plan records no
    // deletes.
    if (run.cad.con.dryRunPlan())
        return;
    // Children go first: items, then instalments, then the order itself. On the first failing
    // delete the loop returns, so the pedido row stays and requireWholeOrder can still find it
    // incomplete.
    for (const QString &sql : {deleteItems, deleteInstalments, deleteOrder}) {
        try {
            Query &q = run.cad.query1;
            q.close();
            q.setSql(sql);
            q.setParamInt(u"pedido"_s, pedido);
            q.execute();
        } catch (const std::exception &) {
            return;
        }
    }
}

// This check uses qauxbusca rather than query1.
void requireWholeOrder(RunContext &run, qint64 orderId, qint64 codigo, ReadAhead &items)
{
    Query &q = run.cad.qauxbusca;
    q.close();
    q.setSql(erpOrderItems);
    q.setParamInt(u"pedido"_s, codigo);
    q.open();
    // A missing count row is taken as 0 items.
    const qint64 erpItems = q.isEmpty() ? 0 : q.asInteger(u"itens"_s);
    q.close();
    items.open(orderId);
    const qint64 shopItems = run.cad.qitens.rowCount();
    run.cad.qitens.close();
    // Only counts are compared, not products. For example, an ERP order with 2 items against a
    // shop order with 3 throws "(2 de 3 itens)".
    if (erpItems != shopItems)
        throw Error{u"o ERP tem o pedido %1 incompleto (%2 de %3 itens)"_s.arg(codigo).arg(erpItems).arg(shopItems)};
}

} // namespace vitrana
