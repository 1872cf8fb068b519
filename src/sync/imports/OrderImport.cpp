#include "sync/imports/ImportPhases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Assignments.h"
#include "sync/run/Clock.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/KeysetPager.h"
#include "sync/imports/OrderCustomer.h"
#include "sync/imports/PaymentComment.h"
#include "sync/imports/ReadAhead.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vitrana {

namespace {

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
    int forma{0};
    int condicao{0};
    /// OpenCart mode: the instalments follow the condition's lines; otherwise one instalment.
    bool followPlan{false};
};

/// The three totals the order carries; a total the order lacks stays NULL.
struct Totals
{
    Value subtotal;
    Value soma;
    Value frete;
    /// The amount divided into the instalments: the "total" total, 0 without one.
    double amount{0};
};

struct Instalment
{
    double valor{0};
    QDate vencimento;
};

// The per-order selects of the shop for many orders at once.
const QString historyOfOrders = QStringLiteral(
    "select * from\noc_order_history o\nwhere o.comment like \"%Forma de pagamento%\"\nand o.order_id in (%1)");
const QString totalsOfOrders = QStringLiteral("select * from oc_order_total where order_id in (%1)");
const QString itemsOfOrders = QStringLiteral("select * from oc_order_product where order_id in (%1)");
// Which of an order's products the ERP has.
const QString productsOfItems = QStringLiteral("select codigo from produto where codigo in (%1)");
// Which of many shop orders the ERP holds already (see importedOrder).
const QString importedOfOrders = QStringLiteral(
    "select id_integracao from pedido where id_integracao in (%1) and empresa = ? and tipomovimento = ? "
    "and status <> \"C\"");

/// What the import of a chunk of orders reads once for all of them: the shop's totals, items and
/// payment comments, which orders the ERP holds already, and the payment conditions with their
/// lines. Over a remote shop link the three shop reads of each order become three per chunk. Row
/// by row (the reference it is compared with), each order reads its own with statements of its own.
///
/// The shop rows are read after the order list, whose version of each order the flag update
/// compares: an order the shop edits after the list was read (and so after its rows were read
/// ahead) bumps its date_modified, fails that comparison and is rolled back, as it would be
/// without reading ahead.
class OrderReadAhead
{
public:
    OrderReadAhead(RunContext &run, bool rowByRow)
        : history{run.cad.qpagamentoexterno, historyOfOrders, QStringLiteral("order_id"), QStringLiteral("codigo"),
                  rowByRow}
        , totals{run.cad.qtotais, totalsOfOrders, QStringLiteral("order_id"), QStringLiteral("id"), rowByRow}
        , items{run.cad.qitens, itemsOfOrders, QStringLiteral("order_id"), QStringLiteral("id"), rowByRow}
        , zones{run.cad, rowByRow}
        , m_run{run}
        , m_rowByRow{rowByRow}
    {
    }

    /// Reads ahead for the @p count orders of the list from its row @p from on; nothing row by row.
    /// Throws what the databases throw.
    void fetch(int from, int count);

    /// Whether the ERP holds an order for shop order @p orderId already (see importedOrder).
    bool imported(qint64 orderId);
    /// The company's active conditions with their number of lines, in the order of `qcondicoes`.
    const QList<std::pair<int, qint64>> &conditions();
    /// The periods of the lines of condition @p condicao, in their order.
    const QList<qint64> &periods(int condicao);

    ReadAhead history;
    ReadAhead totals;
    ReadAhead items;
    /// The states of the payment addresses, for the orders that make a customer of their own.
    ZoneCodes zones;

private:
    RunContext &m_run;
    bool m_rowByRow;
    QSet<qint64> m_imported;
    std::optional<QList<std::pair<int, qint64>>> m_conditions;
    QHash<int, QList<qint64>> m_periods;
};

int firstCodigo(Query &q)
{
    q.open();
    const int codigo = q.isEmpty() ? 0 : static_cast<int>(q.asInteger(QStringLiteral("codigo")));
    q.close();
    return codigo;
}

/// The ERP order already written for this shop order, if any (0 when none). A commit that went
/// through although its answer was lost leaves the order listed; this keeps the next run from
/// importing it twice.
int importedOrder(RunContext &run, qint64 orderId)
{
    Query &q = run.cad.qauxbusca;
    q.close();
    q.setSql(QStringLiteral("select codigo from pedido where id_integracao = :id_integracao and empresa = :empresa "
                            "and tipomovimento = :tipomovimento and status <> \"C\" limit 1"));
    q.setParamInt(QStringLiteral("id_integracao"), orderId);
    q.setParamInt(QStringLiteral("empresa"), run.settings.empresa);
    q.setParamInt(QStringLiteral("tipomovimento"), run.settings.tipomovimento);
    return firstCodigo(q);
}

/// The company's active conditions and their number of lines, in the order `qcondicoes` gives.
QList<std::pair<int, qint64>> activeConditions(RunContext &run)
{
    Query &q = run.cad.qcondicoes;
    q.close();
    q.setParamInt(QStringLiteral("empresa"), run.settings.empresa);
    q.open();
    QList<std::pair<int, qint64>> out;
    for (q.first(); !q.eof(); q.next())
        out << std::pair{static_cast<int>(q.asInteger(QStringLiteral("codigo"))), q.asInteger(QStringLiteral("qtde"))};
    q.close();
    return out;
}

/// The first active condition of the company with exactly @p lines instalment lines.
std::optional<int> conditionWithLines(int lines, OrderReadAhead &ahead)
{
    for (const auto &[codigo, qtde] : ahead.conditions()) {
        if (qtde == lines)
            return codigo;
    }
    return std::nullopt;
}

Terms openCartTerms(RunContext &run, qint64 orderId, OrderReadAhead &ahead)
{
    Query &history = run.cad.qpagamentoexterno;
    ahead.history.open(orderId);
    const QString comment = history.isEmpty() ? QString{} : history.asString(QStringLiteral("comment"));
    history.close();

    const PaymentComment payment = PaymentComment::parse(comment);
    const Query &p = run.cad.qparametros;
    // The parameters row's codes are read as text: an empty one fails the conversion.
    const auto code = [&p](const char *column) { return toIntStrict(p.asString(QLatin1String(column))); };

    if (payment.paymentLine.contains(QStringLiteral("Boleto")))
        return {code("boleto"), code("condicao"), true};
    if (payment.paymentLine.contains(QStringLiteral("Cartão"))) {
        Terms terms{code("cartao_avista"), 0, true};
        // Without an instalment line (or a number in it) the default condition applies.
        const std::optional<int> lines = payment.instalments();
        std::optional<int> plan;
        if (lines)
            plan = conditionWithLines(*lines, ahead);
        terms.condicao = plan ? *plan : code("condicao");
        return terms;
    }
    // The run names the order before the message.
    if (payment.paymentLine.isEmpty())
        throw Error{QStringLiteral("sem linha \"Forma de pagamento\" no histórico")};
    // The line is shop text of any length; the log row must still take the message.
    throw Error{QStringLiteral("forma de pagamento não reconhecida: \"%1\"").arg(payment.paymentLine.left(200))};
}

Terms wordPressTerms(RunContext &run)
{
    const Query &p = run.cad.qparametros;
    return {static_cast<int>(p.asInteger(QStringLiteral("deposito"))),
            static_cast<int>(p.asInteger(QStringLiteral("condicao"))), false};
}

Totals readTotals(Cad &cad, qint64 orderId, OrderReadAhead &ahead)
{
    Query &q = cad.qtotais;
    ahead.totals.open(orderId);
    const auto total = [&q](const QString &code) -> Value {
        if (q.locate(QStringLiteral("code"), code))
            return Value{q.asFloat(QStringLiteral("value"))};
        return {};
    };
    Totals totals;
    totals.frete = total(QStringLiteral("shipping"));
    totals.subtotal = total(QStringLiteral("sub_total"));
    totals.soma = total(QStringLiteral("total"));
    if (const auto *amount = std::get_if<double>(&totals.soma))
        totals.amount = *amount;
    q.close();
    return totals;
}

/// The shares of @p amount for @p count instalments, as money: each share is the amount divided,
/// rounded to cents half away from zero, and the last one takes what is left, so that the shares
/// add up to the amount exactly. Worked in ten-thousandths, the shop's precision of a total.
QList<double> shares(double amount, int count)
{
    const qint64 whole = std::llround(amount * 10000);
    const qint64 magnitude = whole < 0 ? -whole : whole;
    // floor(|whole| / (100 n) + 1/2) cents: half a cent goes away from zero.
    const qint64 centsEach = (2 * magnitude + 100 * count) / (200 * count) * (whole < 0 ? -1 : 1);
    QList<double> out;
    for (int i = 1; i < count; ++i)
        out << static_cast<double>(centsEach) / 100;
    out << static_cast<double>(whole - (count - 1) * centsEach * 100) / 10000;
    return out;
}

/// The periods of the lines of condition @p condicao, in their order.
QList<qint64> conditionPeriods(Cad &cad, int condicao)
{
    Query &q = cad.Qaux;
    q.close();
    q.setSql(QStringLiteral("select * from items_condicao where condicao= :condicao order by ordem"));
    q.setParamInt(QStringLiteral("condicao"), condicao);
    q.open();
    QList<qint64> periods;
    for (q.first(); !q.eof(); q.next())
        periods << q.asInteger(QStringLiteral("periodo"));
    q.close();
    return periods;
}

/// The instalments of the amount: one per line of the condition, the due dates adding up the
/// lines' periods from the order's date; a single one due on the order's date otherwise.
QList<Instalment> instalments(const Terms &terms, double amount, const QDate &orderDate, OrderReadAhead &ahead)
{
    QList<Instalment> out;
    if (terms.followPlan) {
        const QList<qint64> periods = ahead.periods(terms.condicao);
        const QList<double> amounts = periods.isEmpty() ? QList<double>{} : shares(amount, periods.size());
        QDate due = orderDate;
        for (const qint64 period : std::as_const(periods)) {
            due = due.addDays(period);
            out << Instalment{amounts[out.size()], due};
        }
    }
    if (out.isEmpty())
        out << Instalment{amount, orderDate};
    return out;
}

/// The order row of the ERP, from the current shop order; returns the code the ERP gave it.
int insertOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente)
{
    Cad &cad = run.cad;
    const Settings &s = run.settings;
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
    q.setParamInt(QStringLiteral("orcamento"), orderId);
    q.setParamDate(QStringLiteral("data"), added.date());
    setErpText(q, QStringLiteral("hora"), added.time().toString(QStringLiteral("hh:mm:ss")));
    q.setParamInt(QStringLiteral("usuario"), s.usuario);
    q.setParamInt(QStringLiteral("realizado"), s.usuario);
    q.setParamInt(QStringLiteral("cliente"), cliente);
    q.setParamText(QStringLiteral("status"), QStringLiteral("A"));
    q.setParamInt(QStringLiteral("nota"), 2);
    q.setParamInt(QStringLiteral("setor"), s.setor);
    q.setParamInt(QStringLiteral("tipomovimento"), s.tipomovimento);
    q.setParamInt(QStringLiteral("empresa"), s.empresa);
    q.setParamText(QStringLiteral("impresso"), QStringLiteral("N"));
    q.setParam(QStringLiteral("total_produto"), totals.subtotal);
    q.setParam(QStringLiteral("total"), totals.subtotal);
    q.setParam(QStringLiteral("subtotal"), totals.subtotal);
    q.setParam(QStringLiteral("soma"), totals.soma);
    q.setParam(QStringLiteral("frete"), totals.frete);
    q.setParamInt(QStringLiteral("forma_pagto"), terms.forma);
    q.setParamInt(QStringLiteral("condicao"), terms.condicao);
    setErpText(q, QStringLiteral("pedido"), QStringLiteral("observacao"), order.asString(QStringLiteral("shipping_method")));
    q.execute();
    // The insert's own id: the highest code holding this shop order may be another company's, or
    // one the ERP wrote meanwhile.
    return static_cast<int>(q.lastInsertId());
}

void insertInstalments(Cad &cad, int pedido, const QList<Instalment> &parcels)
{
    Query &q = cad.query1;
    q.close();
    q.setSql(insertParcela);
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

/// One ERP item per product line of the shop order, a product the ERP lacks included. Runs inside
/// the order's transaction, so it never yields to the window. Returns the warnings for the log: an
/// order without items, a product the ERP lacks.
QStringList insertItems(RunContext &run, int pedido, qint64 orderId, OrderReadAhead &ahead)
{
    Cad &cad = run.cad;
    Query &items = cad.qitens;
    ahead.items.open(orderId);
    Query &q = cad.query1;
    q.close();
    q.setSql(insertItem);
    int item = 0;
    QList<qint64> products;
    for (items.first(); !items.eof(); items.next()) {
        products << items.asInteger(QStringLiteral("product_id"));
        q.setParamInt(QStringLiteral("pedido"), pedido);
        q.setParamInt(QStringLiteral("produto"), products.last());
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
    if (products.isEmpty())
        return {QStringLiteral("Pedido %1 da loja sem itens").arg(orderId)};
    QSet<qint64> known;
    for (const QList<Value> &row : selectForIds(cad.con, productsOfItems, products).rows)
        if (const auto *codigo = std::get_if<qint64>(&row[0]))
            known.insert(*codigo);
    QStringList warnings;
    for (const qint64 product : std::as_const(products))
        if (!known.contains(product))
            warnings << QStringLiteral("Pedido %1 da loja: produto %2 não existe no ERP").arg(orderId).arg(product);
    warnings.removeDuplicates();
    return warnings;
}

/// The order's ERP rows, inside the caller's transaction; returns the warnings of its items.
QStringList writeOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente, OrderReadAhead &ahead)
{
    Cad &cad = run.cad;
    const qint64 orderId = cad.qpedidos.asInteger(QStringLiteral("order_id"));
    const QDate orderDate = cad.qpedidos.asDateTime(QStringLiteral("date_added")).date();
    const QList<Instalment> parcels = instalments(terms, totals.amount, orderDate, ahead);

    const int pedido = insertOrder(run, terms, totals, cliente);
    insertInstalments(cad, pedido, parcels);
    return insertItems(run, pedido, orderId, ahead);
}

/// Reads and writes the current shop order.
///
/// The order's ERP rows (with a customer made for it) commit together, and only then is the shop
/// flag set: whatever instant the process dies at, the ERP holds the order at most once, and an
/// order still "N" whose ERP rows committed is found by the next run (imported()) and only
/// flagged. An order the shop changed while it was imported keeps what was imported, as it would
/// after any later change; its flag stays "N" until that next run, and the log names it once.
void receiveOrder(RunContext &run, OrderReadAhead &ahead)
{
    Cad &cad = run.cad;
    Query &order = cad.qpedidos;
    const qint64 orderId = order.asInteger(QStringLiteral("order_id"));

    if (ahead.imported(orderId)) {
        orderSent().markRow(cad.qauxext, order);
        return;
    }
    // A zero date (which reads as NULL) gives no day for the order and its due dates.
    if (order.isNull(QStringLiteral("date_added")))
        throw Error{QStringLiteral("Pedido %1 da loja sem data (date_added zerada)").arg(orderId)};
    const Terms terms = run.isOpenCart() ? openCartTerms(run, orderId, ahead) : wordPressTerms(run);
    const Totals totals = readTotals(cad, orderId, ahead);

    Transaction transaction{cad.con};
    const QStringList warnings = writeOrder(run, terms, totals, orderCustomer(run, ahead.zones), ahead);
    crashPoint("order.written");
    transaction.commit();
    for (const QString &warning : warnings)
        logLine(run.log, warning);
    run.counts.orderImported();
    crashPoint("order.committed");
    if (!orderSent().markRow(cad.qauxext, order))
        logLine(run.log, QStringLiteral("Pedido %1 alterado na loja durante a importação: o ERP mantém o pedido "
                                        "como foi importado")
                             .arg(orderId));
    crashPoint("order.flagged");
}

void OrderReadAhead::fetch(int from, int count)
{
    m_conditions.reset();
    m_periods.clear();
    RunContext &run = m_run;
    zones.expect(idsFrom(run.cad.qpedidos, QStringLiteral("payment_zone_id"), from, count));
    if (m_rowByRow)
        return;
    const QList<qint64> ids = idsFrom(run.cad.qpedidos, QStringLiteral("order_id"), from, count);
    m_imported.clear();
    if (ids.isEmpty())
        return;
    if (run.isOpenCart())
        history.fetch(ids);
    totals.fetch(ids);
    items.fetch(ids);
    const ResultSet held = selectForIds(run.cad.con, importedOfOrders, ids, {},
                                        {Value{qint64{run.settings.empresa}}, Value{qint64{run.settings.tipomovimento}}});
    for (const QList<Value> &row : held.rows) {
        const Value id = row.value(0);
        if (const auto *number = std::get_if<qint64>(&id))
            m_imported.insert(*number);
    }
}

bool OrderReadAhead::imported(qint64 orderId)
{
    return m_rowByRow ? importedOrder(m_run, orderId) != 0 : m_imported.contains(orderId);
}

const QList<std::pair<int, qint64>> &OrderReadAhead::conditions()
{
    // Row by row each order reads them again.
    if (m_rowByRow || !m_conditions)
        m_conditions = activeConditions(m_run);
    return *m_conditions;
}

const QList<qint64> &OrderReadAhead::periods(int condicao)
{
    if (m_rowByRow || !m_periods.contains(condicao))
        m_periods[condicao] = conditionPeriods(m_run.cad, condicao);
    return m_periods[condicao];
}

} // namespace

int lowestOrderStatus(ShopMode mode)
{
    return mode == ShopMode::OpenCart ? 1 : 0;
}

void receiveOrders(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qpedidos;
    if (run.isOpenCart())
        run.yield();
    list.close();
    // Both modes select the configured language: left unset, the filter would match no order.
    list.setParamInt(QStringLiteral("linguagem"), run.settings.linguagem);
    list.setParamInt(QStringLiteral("situacaominima"), lowestOrderStatus(run.mode));
    // A page of orders at a time, by key: a first run over years of shop orders holds no more of
    // them at once than the product upload holds products. The count is still the whole list's.
    KeysetPager pages{list, QStringLiteral("oc_order.order_id"), run.importChunk};
    pages.openFirst();
    const int count = pages.count();
    if (count > 0)
        run.log.mostrastatus(QStringLiteral("Recebendo: %1 venda(s)...").arg(count),
                             QStringLiteral("RECEBENDO VENDA(S)"), true);
    if (run.isOpenCart()) {
        run.yield();
        run.setProgress(0, count);
    }
    OrderReadAhead ahead{run, run.importRowByRow};
    do {
        // What is read for many orders at once is no one order's failure: it ends the phase.
        ahead.fetch(0, list.rowCount());
        for (list.first(); !list.eof(); list.next()) {
            run.yield();
            if (run.isOpenCart())
                run.stepProgress();
            run.isolateRow(QStringLiteral("pedido"), QString::number(list.asInteger(QStringLiteral("order_id"))),
                           [&] { receiveOrder(run, ahead); });
        }
    } while (pages.openNext());
    list.close();
    run.show(QStringLiteral("Sincronização concluida!"),
             run.isOpenCart() ? QStringLiteral("SINCRONIZAÇÃO DE PEDIDOS CONCLUIDA")
                              : QStringLiteral("SINCRONIZAÇÃO CONCLUIDA"));
}

} // namespace vitrana
