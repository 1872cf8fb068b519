/*
 * Imports the shop's pending orders into the ERP. receiveOrders walks the qpedidos list and hands
 * each row to receiveOrder, which skips an order the ERP already holds. For any other order it
 * resolves the customer, the payment terms by mode and the totals, then writeOrder inserts the
 * order, its instalments and its items in one transaction. Each order is flagged as sent
 * afterwards, whether it was written now or earlier. The helpers borrow the Cad's shared named
 * queries, so each one closes and re-parameterises the query it uses, and several read the current
 * row of qpedidos, which must stay on the order being handled.
 */
#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/ActivityLog.h"
#include "sync/Assignments.h"
#include "sync/Clock.h"
#include "sync/PaymentComment.h"
#include "sync/RunContext.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QList>

#include <optional>

namespace vitrana {

namespace {

// contacontabil is fixed to 0 in the statement itself; every other value is bound by name in
// insertOrder.
const QString insertPedido = QStringLiteral(
    "insert into pedido(sincronizado, contacontabil, historico, tabela_preco, id_integracao, orcamento, data, hora, "
    "usuario, realizado, cliente, status, nota, setor, tipomovimento, empresa, impresso, total_produto, total,"
    "subtotal, soma, frete, forma_pagto, condicao, observacao)values( :sincronizado,0, :historico, :tabela_preco, "
    ":id_integracao, :orcamento, :data, :hora, :usuario, :realizado, :cliente, :status, :nota, :setor, "
    ":tipomovimento, :empresa, :impresso, :total_produto, :total,:subtotal, :soma, :frete, :forma_pagto, :condicao, "
    ":observacao)");

const QString insertParcela = QStringLiteral(
    "insert into parcelas_pedido(pedido, parcela, valor, vencimento, valor2)values(:pedido, :parcela, :valor, "
    ":vencimento, :valor2)");

const QString insertItem = QStringLiteral(
    "insert into items_pedido(pedido, produto, item, tipo, quantidade, valor, total, desconto, data)values(:pedido, "
    ":produto, :item, :tipo, :quantidade, :valor, :total, :desconto, :data)");

/// Payment form and condition codes of one order.
struct Terms
{
    // Payment form code written to forma_pagto, taken from the parameters row's boleto,
    // cartao_avista or deposito column depending on the case.
    int forma{0};
    // Condition code written to condicao; when followPlan is set it also picks the items_condicao
    // lines that instalments() follows.
    int condicao{0};
    /// OpenCart mode: the instalments follow the condition's lines; otherwise one instalment.
    bool followPlan{false};
};

/// The three totals the order carries; a total the order lacks stays NULL.
struct Totals
{
    // The shop's sub_total line; insertOrder writes it to total_produto, total and subtotal alike.
    Value subtotal;
    // The shop's "total" line, written to soma.
    Value soma;
    // The shop's "shipping" line, written to frete.
    Value frete;
    /// The amount divided into the instalments: the "total" total, 0 without one.
    double amount{0};
};

// One row of parcelas_pedido; its amount goes to both valor and valor2.
struct Instalment
{
    double valor{0};
    QDate vencimento;
};

// Opens @p q as already parameterised and returns the codigo of its first row, or 0 when it
// returns no row. It leaves the query closed for the next borrower.
int firstCodigo(Query &q)
{
    q.open();
    const int codigo = q.isEmpty() ? 0 : static_cast<int>(q.asInteger(QStringLiteral("codigo")));
    q.close();
    return codigo;
}

/// The ERP order already written for this shop order, if any (0 when none). A shop flag that
/// could not be set after the ERP commit leaves the order listed; this keeps the next run from
/// importing it twice.
int importedOrder(RunContext &run, qint64 orderId)
{
    Query &q = run.cad.qauxbusca;
    q.close();
    // Only rows of the configured company and movement type count, and rows with status C are
    // ignored, so such a row does not block a new import.
    q.setSql(QStringLiteral("select codigo from pedido where id_integracao = :id_integracao and empresa = :empresa "
                            "and tipomovimento = :tipomovimento and status <> \"C\" limit 1"));
    q.setParamInt(QStringLiteral("id_integracao"), orderId);
    q.setParamInt(QStringLiteral("empresa"), run.settings.empresa);
    q.setParamInt(QStringLiteral("tipomovimento"), run.settings.tipomovimento);
    return firstCodigo(q);
}

int erpCustomer(Cad &cad, qint64 customerId)
{
    // Looks for the ERP client with opcao CLIENTE whose id_internet matches the shop customer.
    // When none matches the result is 0, and that 0 is written into the order unchanged.
    Query &q = cad.qauxbusca;
    q.close();
    q.setSql(QStringLiteral("select codigo from cliente where opcao = \"CLIENTE\" and id_internet = :id_internet"));
    q.setParamInt(QStringLiteral("id_internet"), customerId);
    return firstCodigo(q);
}

/// The first active condition of the company with exactly @p lines instalment lines.
std::optional<int> conditionWithLines(RunContext &run, int lines)
{
    Query &q = run.cad.qcondicoes;
    q.close();
    // qcondicoes keeps its own SQL; only the company parameter is set here.
    q.setParamInt(QStringLiteral("empresa"), run.settings.empresa);
    q.open();
    std::optional<int> found;
    for (q.first(); !q.eof(); q.next()) {
        if (q.asInteger(QStringLiteral("qtde")) == lines) {
            found = static_cast<int>(q.asInteger(QStringLiteral("codigo")));
            break;
        }
    }
    q.close();
    return found;
}

Terms openCartTerms(RunContext &run, qint64 orderId)
{
    // Reads the order's history comment, or an empty comment when there is no history row; an
    // empty comment then ends in the missing-line error below.
    Query &history = run.cad.qpagamentoexterno;
    history.close();
    history.setParamInt(QStringLiteral("codigo"), orderId);
    history.open();
    const QString comment = history.isEmpty() ? QString{} : history.asString(QStringLiteral("comment"));
    history.close();

    const PaymentComment payment = PaymentComment::parse(comment);
    const Query &p = run.cad.qparametros;
    // The parameters row's codes are read as text: an empty one fails the conversion.
    const auto code = [&p](const char *column) { return toIntStrict(p.asString(QLatin1String(column))); };

    // Boleto is tested first, so a payment line that names both forms is taken as Boleto.
    if (payment.paymentLine.contains(QStringLiteral("Boleto")))
        return {code("boleto"), code("condicao"), true};
    if (payment.paymentLine.contains(QStringLiteral("Cartão"))) {
        // The form is cartao_avista whatever the instalment count; only the condition reflects the
        // instalments.
        Terms terms{code("cartao_avista"), 0, true};
        // Without an instalment line (or a number in it) the default condition applies.
        const std::optional<int> lines = tryToIntStrict(somentenumeros(payment.instalmentLine));
        // If the conversion yields 3, the company condition with three lines is used. When no
        // condition has that count, plan stays empty and condicao falls back as well.
        std::optional<int> plan;
        if (lines)
            plan = conditionWithLines(run, *lines);
        terms.condicao = plan ? *plan : code("condicao");
        return terms;
    }
    // Neither form matched. An empty line means the comment had no payment line at all, and the
    // thrown Error stops this order before anything is written.
    if (payment.paymentLine.isEmpty())
        throw Error{QStringLiteral("Pedido %1 da loja sem linha \"Forma de pagamento\" no histórico").arg(orderId)};
    throw Error{QStringLiteral("Pedido %1 da loja com forma de pagamento não reconhecida: \"%2\"")
                    .arg(orderId)
                    .arg(payment.paymentLine)};
}

Terms wordPressTerms(RunContext &run)
{
    // In WordPress mode the parameters' deposito form and default condition are used with
    // followPlan false, so every order gets a single instalment.
    const Query &p = run.cad.qparametros;
    return {static_cast<int>(p.asInteger(QStringLiteral("deposito"))),
            static_cast<int>(p.asInteger(QStringLiteral("condicao"))), false};
}

Totals readTotals(Cad &cad, qint64 orderId)
{
    Query &q = cad.qtotais;
    q.close();
    q.setParamInt(QStringLiteral("id"), orderId);
    q.open();
    // Each total is found by locate on the code column of the order's qtotais rows; a code that is
    // not found leaves its field NULL.
    const auto total = [&q](const QString &code) -> Value {
        if (q.locate(QStringLiteral("code"), code))
            return Value{q.asFloat(QStringLiteral("value"))};
        return {};
    };
    Totals totals;
    totals.frete = total(QStringLiteral("shipping"));
    totals.subtotal = total(QStringLiteral("sub_total"));
    totals.soma = total(QStringLiteral("total"));
    // amount is set only when the "total" line exists. Without it, soma stays NULL and amount is
    // 0, so the instalments are written with 0.
    if (const auto *amount = std::get_if<double>(&totals.soma))
        totals.amount = *amount;
    q.close();
    return totals;
}

/// The instalments of the amount: one per line of the condition, the due dates adding up the
/// lines' periods from the order's date; a single one due on the order's date otherwise.
QList<Instalment> instalments(Cad &cad, const Terms &terms, double amount, const QDate &orderDate)
{
    QList<Instalment> out;
    if (terms.followPlan) {
        Query &q = cad.Qaux;
        q.close();
        q.setSql(QStringLiteral("select * from items_condicao where condicao= :condicao order by ordem"));
        q.setParamInt(QStringLiteral("condicao"), terms.condicao);
        q.open();
        // n is the line count. Each instalment gets amount / n unrounded, and the periods
        // accumulate: 300 over periods 30, 30, 30 from day D gives 100 each, due D+30, D+60 and
        // D+90.
        const int n = q.rowCount();
        QDate due = orderDate;
        for (q.first(); !q.eof(); q.next()) {
            due = due.addDays(q.asInteger(QStringLiteral("periodo")));
            out << Instalment{amount / n, due};
        }
        q.close();
    }
    // This also covers a followed condition with no lines: the loop never divides by the 0 count,
    // and the whole amount falls due on the order's date.
    if (out.isEmpty())
        out << Instalment{amount, orderDate};
    return out;
}

/// The order row of the ERP, from the current shop order.
void insertOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente)
{
    Cad &cad = run.cad;
    const Settings &s = run.settings;
    // Values come from the current row of qpedidos. query1 is shared with insertInstalments and
    // insertItems, which run after this.
    const Query &order = cad.qpedidos;
    const qint64 orderId = order.asInteger(QStringLiteral("order_id"));
    const QDateTime added = order.asDateTime(QStringLiteral("date_added"));

    Query &q = cad.query1;
    q.close();
    q.setSql(insertPedido);
    q.setParamInt(QStringLiteral("sincronizado"), 0);
    q.setParamInt(QStringLiteral("historico"), cad.qparametros.asInteger(QStringLiteral("historico_venda")));
    q.setParamInt(QStringLiteral("tabela_preco"), s.tabela);
    q.setParamInt(QStringLiteral("id_integracao"), orderId);
    // The shop order id goes into orcamento and into id_integracao, the column that importedOrder
    // and writtenOrderCode search.
    q.setParamInt(QStringLiteral("orcamento"), orderId);
    q.setParamDate(QStringLiteral("data"), added.date());
    // The time is bound separately from the date, as hh:mm:ss text.
    q.setParamText(QStringLiteral("hora"), added.time().toString(QStringLiteral("hh:mm:ss")));
    q.setParamInt(QStringLiteral("usuario"), s.usuario);
    q.setParamInt(QStringLiteral("realizado"), s.usuario);
    q.setParamInt(QStringLiteral("cliente"), cliente);
    q.setParamText(QStringLiteral("status"), QStringLiteral("A"));
    q.setParamInt(QStringLiteral("nota"), 2);
    q.setParamInt(QStringLiteral("setor"), s.setor);
    q.setParamInt(QStringLiteral("tipomovimento"), s.tipomovimento);
    q.setParamInt(QStringLiteral("empresa"), s.empresa);
    q.setParamText(QStringLiteral("impresso"), QStringLiteral("N"));
    // All three product totals carry the shop's sub_total; when that is NULL, each of them stays
    // NULL.
    q.setParam(QStringLiteral("total_produto"), totals.subtotal);
    q.setParam(QStringLiteral("total"), totals.subtotal);
    q.setParam(QStringLiteral("subtotal"), totals.subtotal);
    q.setParam(QStringLiteral("soma"), totals.soma);
    q.setParam(QStringLiteral("frete"), totals.frete);
    q.setParamInt(QStringLiteral("forma_pagto"), terms.forma);
    q.setParamInt(QStringLiteral("condicao"), terms.condicao);
    q.setParamText(QStringLiteral("observacao"), order.asString(QStringLiteral("shipping_method")));
    q.execute();
}

/// The code the ERP gave the order just written for @p orderId.
int writtenOrderCode(Cad &cad, qint64 orderId)
{
    Query &code = cad.qauxbusca;
    code.close();
    // The insert is not read for a code here, so the code is read back as the largest one among
    // rows with this id_integracao whose status is not C. Unlike importedOrder, this lookup does
    // not filter by company or movement type.
    code.setSql(QStringLiteral("select max(codigo) as codigo from pedido where status <> \"C\" and id_integracao = "
                               ":id_integracao limit 1"));
    code.setParamInt(QStringLiteral("id_integracao"), orderId);
    return firstCodigo(code);
}

void insertInstalments(Cad &cad, int pedido, const QList<Instalment> &parcels)
{
    Query &q = cad.query1;
    q.close();
    q.setSql(insertParcela);
    // Instalments are numbered from 1 in list order, and every parameter is bound again before
    // each execute.
    int parcela = 0;
    for (const Instalment &i : parcels) {
        q.setParamInt(QStringLiteral("pedido"), pedido);
        q.setParamInt(QStringLiteral("parcela"), ++parcela);
        q.setParamFloat(QStringLiteral("valor"), i.valor);
        q.setParamDate(QStringLiteral("vencimento"), i.vencimento);
        q.setParamFloat(QStringLiteral("valor2"), i.valor);
        q.execute();
    }
}

/// One ERP item per product line of the shop order, yielding before each.
void insertItems(RunContext &run, int pedido, qint64 orderId)
{
    Cad &cad = run.cad;
    Query &items = cad.qitens;
    items.close();
    items.setParamInt(QStringLiteral("id"), orderId);
    items.open();
    Query &q = cad.query1;
    q.close();
    q.setSql(insertItem);
    // Items are numbered from 1 in qitens order, with tipo S and no discount. Their date is the
    // run clock's current time, not the order's date.
    int item = 0;
    for (items.first(); !items.eof(); items.next()) {
        // This yield happens inside writeOrder's open transaction.
        run.yield();
        q.setParamInt(QStringLiteral("pedido"), pedido);
        q.setParamInt(QStringLiteral("produto"), items.asInteger(QStringLiteral("product_id")));
        q.setParamInt(QStringLiteral("item"), ++item);
        q.setParamText(QStringLiteral("tipo"), QStringLiteral("S"));
        q.setParamFloat(QStringLiteral("quantidade"), items.asFloat(QStringLiteral("quantity")));
        q.setParamFloat(QStringLiteral("valor"), items.asFloat(QStringLiteral("price")));
        q.setParamFloat(QStringLiteral("total"), items.asFloat(QStringLiteral("total")));
        q.setParamFloat(QStringLiteral("desconto"), 0);
        q.setParamDateTime(QStringLiteral("data"), run.clock.now());
        q.execute();
    }
    items.close();
}

void writeOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente)
{
    Cad &cad = run.cad;
    const qint64 orderId = cad.qpedidos.asInteger(QStringLiteral("order_id"));
    const QDate orderDate = cad.qpedidos.asDateTime(QStringLiteral("date_added")).date();
    // Instalments are computed before the transaction opens, so their read of items_condicao runs
    // outside it.
    const QList<Instalment> parcels = instalments(cad, terms, totals.amount, orderDate);

    // The order, its instalments and its items reach the ERP together or not at all.
    Transaction transaction{cad.con};
    insertOrder(run, terms, totals, cliente);
    // This must follow insertOrder, because the code it reads back is the key for the instalments
    // and items written next.
    const int pedido = writtenOrderCode(cad, orderId);
    insertInstalments(cad, pedido, parcels);
    insertItems(run, pedido, orderId);
    transaction.commit();
}

void receiveOrder(RunContext &run)
{
    Cad &cad = run.cad;
    Query &order = cad.qpedidos;
    const qint64 orderId = order.asInteger(QStringLiteral("order_id"));

    // A non-zero code means an earlier run already wrote the order; it is not written again, only
    // flagged below.
    if (importedOrder(run, orderId) == 0) {
        const int cliente = erpCustomer(cad, order.asInteger(QStringLiteral("customer_id")));
        const Terms terms = run.isOpenCart() ? openCartTerms(run, orderId) : wordPressTerms(run);
        const Totals totals = readTotals(cad, orderId);
        writeOrder(run, terms, totals, cliente);
        run.tally.orderImported();
    }

    // Reached only when the write succeeded or was skipped. An exception in the steps above leaves
    // the order unflagged, so a later run tries it again.
    markSent(order);
}

} // namespace

void receiveOrders(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qpedidos;
    if (run.isOpenCart())
        run.yield();
    list.close();
    // Both modes select the configured language: left unset, the filter would match no order.
    list.setParamInt(QStringLiteral("linguagem"), run.settings.linguagem);
    list.open();
    // The count sizes the status message, which is shown only when there is at least one order,
    // and, in OpenCart mode, the progress range.
    const int count = list.rowCount();
    if (count > 0)
        run.log.mostrastatus(QStringLiteral("Recebendo: %1 venda(s)...").arg(count),
                             QStringLiteral("RECEBENDO VENDA(S)"), true);
    if (run.isOpenCart()) {
        run.yield();
        run.setProgress(0, count);
    }
    for (list.first(); !list.eof(); list.next()) {
        run.yield();
        if (run.isOpenCart())
            run.stepProgress();
        // Each order goes through run.handleRow. receiveOrder and its helpers read this same
        // query's current row through cad.qpedidos, so nothing in them may move the list.
        run.handleRow([&] { receiveOrder(run); });
    }
    list.close();
    // The closing message differs by mode and is shown even when the list was empty.
    run.show(QStringLiteral("Sincronização concluida!"),
             run.isOpenCart() ? QStringLiteral("SINCRONIZAÇÃO DE PEDIDOS CONCLUIDA")
                              : QStringLiteral("SINCRONIZAÇÃO CONCLUIDA"));
}

} // namespace vitrana
