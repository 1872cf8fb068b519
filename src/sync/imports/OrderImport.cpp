// The order import: shop orders to ERP sales orders with instalments and items, each in a transaction.
// Reads the shop server (con_externo), writes the ERP server (con), then flags the shop orders done.
#include "sync/imports/ImportPhases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "data/ValueReading.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Assignments.h"
#include "sync/run/Clock.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/ErpEngines.h"
#include "sync/run/KeysetPager.h"
#include "sync/imports/ChunkFlags.h"
#include "sync/imports/OrderCustomer.h"
#include "sync/imports/OrderRecognition.h"
#include "sync/imports/PaymentComment.h"
#include "sync/imports/ReadAhead.h"
#include "sync/run/RunContext.h"
#include "sync/run/RunMemory.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

const QString insertPedido = u"insert into pedido(sincronizado, contacontabil, historico, tabela_preco, id_integracao, orcamento, data, hora, "
    "usuario, realizado, cliente, status, nota, setor, tipomovimento, empresa, impresso, total_produto, total,"
    "subtotal, soma, frete, forma_pagto, condicao, observacao)values( :sincronizado,0, :historico, :tabela_preco, "
    ":id_integracao, :orcamento, :data, :hora, :usuario, :realizado, :cliente, :status, :nota, :setor, "
    ":tipomovimento, :empresa, :impresso, :total_produto, :total,:subtotal, :soma, :frete, :forma_pagto, :condicao, "
    ":observacao)"_s;

const QString insertParcela = u"insert into parcelas_pedido(pedido, parcela, valor, vencimento, valor2)values(:pedido, :parcela, :valor, "
    ":vencimento, :valor2)"_s;

const QString insertItem = u"insert into items_pedido(pedido, produto, item, tipo, quantidade, valor, total, desconto, data)values(:pedido, "
    ":produto, :item, :tipo, :quantidade, :valor, :total, :desconto, :data)"_s;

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
const QString historyOfOrders = u"select * from\noc_order_history o\nwhere o.comment like \"%Forma de pagamento%\"\nand o.order_id in (%1)"_s;
const QString totalsOfOrders = u"select * from oc_order_total where order_id in (%1)"_s;
const QString itemsOfOrders = u"select * from oc_order_product where order_id in (%1)"_s;
// Which of an order's products the ERP has.
const QString productsOfItems = u"select codigo from produto where codigo in (%1)"_s;

/// What the import of a chunk of orders reads once for all of them: the shop's totals, items and
/// payment comments, which orders the ERP holds already and which of their products it has, and
/// the payment conditions with their lines. Over a remote shop link the three shop reads of each
/// order become three per chunk. Row by row (the reference it is compared with), each order reads
/// its own with statements of its own.
///
/// The shop rows are read after the order list, whose version of each order the flag update
/// compares: an order the shop edits after the list was read (and so after its rows were read
/// ahead) bumps its date_modified, fails that comparison and is rolled back, as it would be
/// without reading ahead.
class OrderReadAhead
{
public:
    OrderReadAhead(RunContext &run, bool rowByRow)
        : history{run.cad.qpagamentoexterno, historyOfOrders, u"order_id"_s, u"codigo"_s,
                  rowByRow}
        , totals{run.cad.qtotais, totalsOfOrders, u"order_id"_s, u"id"_s, rowByRow}
        , items{run.cad.qitens, itemsOfOrders, u"order_id"_s, u"id"_s, rowByRow}
        , zones{run.cad, rowByRow}
        , m_run{run}
        , m_rowByRow{rowByRow}
        , m_identities{run.cad.con, run.cad.con_externo, run.settings.empresa}
    {
    }

    /// Reads ahead for the @p count orders of the list from its row @p from on; nothing row by row.
    /// Throws what the databases throw.
    void fetch(int from, int count);

    /// What the ERP holds for the current shop order (OrderIdentities).
    Recognition recognise();
    /// What the recognition read of shop order @p orderId.
    ShopOrderSide side(qint64 orderId) const { return m_identities.side(orderId); }
    /// The company's active conditions with their number of lines, in the order of `qcondicoes`.
    const QList<std::pair<int, qint64>> &conditions();
    /// The periods of the lines of condition @p condicao, in their order.
    const QList<qint64> &periods(int condicao);
    /// Which of @p products the ERP has.
    QSet<qint64> knownProducts(const QList<qint64> &products);

    ReadAhead history;
    ReadAhead totals;
    ReadAhead items;
    /// The states of the payment addresses, for the orders that make a customer of their own.
    ZoneCodes zones;
    /// An order table of the ERP has no transactions (nonTransactionalOrderTables).
    bool loose{false};

private:
    RunContext &m_run;
    bool m_rowByRow;
    OrderIdentities m_identities;
    /// The ERP products among those the items read ahead name.
    QSet<qint64> m_products;
    std::optional<QList<std::pair<int, qint64>>> m_conditions;
    QHash<int, QList<qint64>> m_periods;
};

/// Which of @p products the ERP has.
QSet<qint64> productsIn(Cad &cad, QList<qint64> products)
{
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());
    QSet<qint64> known;
    // A page's orders may name many products: a few thousand to a statement.
    constexpr qsizetype piece = 4096;
    for (qsizetype from = 0; from < products.size(); from += piece)
        for (const QList<Value> &row : selectForIds(cad.con, productsOfItems, products.mid(from, piece)).rows)
            if (const std::optional<qint64> codigo = heldInteger(row[0]))
                known.insert(*codigo);
    return known;
}

/// The company's active conditions and their number of lines, in the order `qcondicoes` gives.
QList<std::pair<int, qint64>> activeConditions(RunContext &run)
{
    Query &q = run.cad.qcondicoes;
    q.close();
    q.setParamInt(u"empresa"_s, run.settings.empresa);
    q.open();
    QList<std::pair<int, qint64>> out;
    for (q.first(); !q.eof(); q.next())
        out << std::pair{static_cast<int>(q.asInteger(u"codigo"_s)), q.asInteger(u"qtde"_s)};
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
    const QString comment = history.isEmpty() ? QString{} : history.asString(u"comment"_s);
    history.close();

    const PaymentComment payment = PaymentComment::parse(comment);
    const Query &p = run.cad.qparametros;
    // The parameters row's codes are read as text: an empty one fails the conversion.
    const auto code = [&p](const char *column) { return toIntStrict(p.asString(QLatin1String(column))); };

    if (payment.paymentLine.contains(u"Boleto"_s))
        return {code("boleto"), code("condicao"), true};
    if (payment.paymentLine.contains(u"Cartão"_s)) {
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
        throw Error{u"sem linha \"Forma de pagamento\" no histórico"_s};
    // The line is shop text of any length; the log row must still take the message.
    throw Error{u"forma de pagamento não reconhecida: \"%1\""_s.arg(payment.paymentLine.left(200))};
}

Terms wordPressTerms(RunContext &run)
{
    const Query &p = run.cad.qparametros;
    return {static_cast<int>(p.asInteger(u"deposito"_s)),
            static_cast<int>(p.asInteger(u"condicao"_s)), false};
}

Totals readTotals(Cad &cad, qint64 orderId, OrderReadAhead &ahead)
{
    Query &q = cad.qtotais;
    ahead.totals.open(orderId);
    const auto total = [&q](const QString &code) -> Value {
        if (q.locate(u"code"_s, code))
            return Value{q.asFloat(u"value"_s)};
        return {};
    };
    Totals totals;
    totals.frete = total(u"shipping"_s);
    totals.subtotal = total(u"sub_total"_s);
    totals.soma = total(u"total"_s);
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
    q.setSql(u"select * from items_condicao where condicao= :condicao order by ordem"_s);
    q.setParamInt(u"condicao"_s, condicao);
    q.open();
    QList<qint64> periods;
    for (q.first(); !q.eof(); q.next())
        periods << q.asInteger(u"periodo"_s);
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
    const qint64 orderId = order.asInteger(u"order_id"_s);
    const QDateTime added = order.asDateTime(u"date_added"_s);

    Query &q = cad.query1;
    q.close();
    q.setSql(insertPedido);
    q.setParamInt(u"sincronizado"_s, 0);
    q.setParamInt(u"historico"_s, cad.qparametros.asInteger(u"historico_venda"_s));
    q.setParamInt(u"tabela_preco"_s, s.tabela);
    q.setParamInt(u"id_integracao"_s, orderId);
    q.setParamInt(u"orcamento"_s, orderId);
    q.setParamDate(u"data"_s, added.date());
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
    q.setParam(u"total_produto"_s, totals.subtotal);
    q.setParam(u"total"_s, totals.subtotal);
    q.setParam(u"subtotal"_s, totals.subtotal);
    q.setParam(u"soma"_s, totals.soma);
    q.setParam(u"frete"_s, totals.frete);
    q.setParamInt(u"forma_pagto"_s, terms.forma);
    q.setParamInt(u"condicao"_s, terms.condicao);
    setErpText(q, u"pedido"_s, u"observacao"_s, order.asString(u"shipping_method"_s));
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
        q.setParamInt(u"pedido"_s, pedido);
        q.setParamInt(u"parcela"_s, ++parcela);
        q.setParamFloat(u"valor"_s, i.valor);
        q.setParamDate(u"vencimento"_s, i.vencimento);
        q.setParamFloat(u"valor2"_s, i.valor);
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
        products << items.asInteger(u"product_id"_s);
        q.setParamInt(u"pedido"_s, pedido);
        q.setParamInt(u"produto"_s, products.last());
        q.setParamInt(u"item"_s, ++item);
        q.setParamText(u"tipo"_s, u"S"_s);
        q.setParamFloat(u"quantidade"_s, items.asFloat(u"quantity"_s));
        q.setParamFloat(u"valor"_s, items.asFloat(u"price"_s));
        q.setParamFloat(u"total"_s, items.asFloat(u"total"_s));
        q.setParamFloat(u"desconto"_s, 0);
        q.setParamDateTime(u"data"_s, run.clock.now());
        q.execute();
        crashPoint("order.item.written");
    }
    items.close();
    if (products.isEmpty())
        return {u"Pedido %1 da loja sem itens"_s.arg(orderId)};
    const QSet<qint64> known = ahead.knownProducts(products);
    QStringList warnings;
    for (const qint64 product : std::as_const(products))
        if (!known.contains(product))
            warnings << u"Pedido %1 da loja: produto %2 não existe no ERP"_s.arg(orderId).arg(product);
    warnings.removeDuplicates();
    return warnings;
}

/// The order's ERP rows, inside the caller's transaction; returns the warnings of its items.
/// @p pedido is the new order's code as soon as its row is written.
QStringList writeOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente, OrderReadAhead &ahead,
                       int &pedido)
{
    Cad &cad = run.cad;
    const qint64 orderId = cad.qpedidos.asInteger(u"order_id"_s);
    const QDate orderDate = cad.qpedidos.asDateTime(u"date_added"_s).date();
    const QList<Instalment> parcels = instalments(terms, totals.amount, orderDate, ahead);

    pedido = insertOrder(run, terms, totals, cliente);
    insertInstalments(cad, pedido, parcels);
    return insertItems(run, pedido, orderId, ahead);
}

// What an order that failed left on an ERP without transactions.
const QString deleteItems = u"delete from items_pedido where pedido = :pedido"_s;
const QString deleteInstalments = u"delete from parcelas_pedido where pedido = :pedido"_s;
const QString deleteOrder = u"delete from pedido where codigo = :pedido"_s;

/// Deletes what was written for the new ERP order @p pedido, whose transaction rolled back
/// nothing on tables without transactions. The customer made for it stays: its CPF or e-mail
/// finds it again. Never throws: what stays is named by the next run (requireWholeOrder).
void undoOrder(RunContext &run, int pedido)
{
    if (run.cad.con.dryRunPlan())
        return;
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

// The items of an ERP order.
const QString erpOrderItems = u"select count(*) as itens from items_pedido where pedido = :pedido"_s;

/// On an ERP without transactions a kill mid-order leaves part of it: the ERP order @p codigo that
/// the recognition found for shop order @p orderId counts as imported only with as many items as
/// the shop order has. Throws Error naming it otherwise; it is left for the operator, never
/// deleted, as it may be an order the ERP has worked on since.
void requireWholeOrder(RunContext &run, qint64 orderId, qint64 codigo, OrderReadAhead &ahead)
{
    Query &q = run.cad.qauxbusca;
    q.close();
    q.setSql(erpOrderItems);
    q.setParamInt(u"pedido"_s, codigo);
    q.open();
    const qint64 erpItems = q.isEmpty() ? 0 : q.asInteger(u"itens"_s);
    q.close();
    ahead.items.open(orderId);
    const qint64 shopItems = run.cad.qitens.rowCount();
    run.cad.qitens.close();
    if (erpItems != shopItems)
        throw Error{u"o ERP tem o pedido %1 incompleto (%2 de %3 itens)"_s.arg(codigo).arg(erpItems).arg(shopItems)};
}

/// The line that names an order the shop changed while it was imported.
QString editedOrderLine(qint64 orderId)
{
    return u"Pedido %1 alterado na loja durante a importação: o ERP mantém o pedido como foi importado"_s.arg(
        orderId);
}

/// Reads and writes the current shop order, and hands it to @p flags once its ERP rows are in.
///
/// The order's ERP rows (with a customer made for it) commit together, and only then is the shop
/// flag set, with those of the chunk's other orders: whatever instant the process dies at, the ERP
/// holds the order at most once, and an order still "N" whose ERP rows committed is found by the
/// next run (recognise()) and only flagged. An order the shop changed while it was imported keeps
/// what was imported, as it would after any later change; its flag stays "N" until that next
/// run, and the log names it once.
void receiveOrder(RunContext &run, OrderReadAhead &ahead, ChunkFlags &flags)
{
    Cad &cad = run.cad;
    Query &order = cad.qpedidos;
    const qint64 orderId = order.asInteger(u"order_id"_s);

    // A commit that went through although its answer was lost leaves the order listed: it is
    // only flagged, and so is one the operator has cancelled in the ERP since.
    const Recognition known = ahead.recognise();
    // Perhaps the order, edited by the ERP's staff: neither flagged nor written twice until the
    // operator has looked.
    if (known.outcome == Recognition::Outcome::Held)
        throw Error{heldOrderLine(orderId, *known.order, ahead.side(orderId))};
    if (known.outcome == Recognition::Outcome::Imported) {
        if (ahead.loose)
            requireWholeOrder(run, orderId, known.order->codigo, ahead);
        if (known.order->status == u"C")
            run.log.logOnce({cancelledOrderLine(orderId, *known.order)});
        flags.add(order, false);
        return;
    }
    // A zero date (which reads as NULL) gives no day for the order and its due dates.
    if (order.isNull(u"date_added"_s))
        throw Error{u"Pedido %1 da loja sem data (date_added zerada)"_s.arg(orderId)};
    const Terms terms = run.isOpenCart() ? openCartTerms(run, orderId, ahead) : wordPressTerms(run);
    const Totals totals = readTotals(cad, orderId, ahead);

    QStringList warnings;
    int pedido = 0;
    try {
        Transaction transaction{cad.con};
        warnings = writeOrder(run, terms, totals, orderCustomer(run, ahead.zones), ahead, pedido);
        crashPoint("order.written");
        transaction.commit();
    } catch (...) {
        // Rolled back, which undid nothing on tables without transactions.
        if (ahead.loose && pedido != 0)
            undoOrder(run, pedido);
        throw;
    }
    // Logged once the new order is in: a run that fails it says nothing, the next one that
    // imports it says it, and later runs recognise it by its date.
    if (known.outcome == Recognition::Outcome::Reused)
        logLine(run.log, reusedOrderLine(orderId, *known.order));
    for (const QString &warning : warnings)
        logLine(run.log, warning);
    run.counts.orderImported();
    crashPoint("order.committed");
    if (!flags.add(order, true))
        logLine(run.log, editedOrderLine(orderId));
}

void OrderReadAhead::fetch(int from, int count)
{
    m_conditions.reset();
    m_periods.clear();
    RunContext &run = m_run;
    zones.expect(idsFrom(run.cad.qpedidos, u"payment_zone_id"_s, from, count));
    if (m_rowByRow)
        return;
    QList<ShopOrderFacts> facts;
    QList<qint64> ids;
    Query &list = run.cad.qpedidos;
    int row = 0;
    for (list.first(); !list.eof(); list.next(), ++row) {
        if (row >= from && row < from + count) {
            facts << shopOrderFacts(list);
            ids << facts.last().orderId;
        }
    }
    m_identities.fetch(facts);
    if (ids.isEmpty())
        return;
    if (run.isOpenCart())
        history.fetch(ids);
    totals.fetch(ids);
    items.fetch(ids);
    m_products = productsIn(run.cad, items.integers(u"product_id"_s));
}

Recognition OrderReadAhead::recognise()
{
    const Query &order = m_run.cad.qpedidos;
    if (m_rowByRow)
        m_identities.fetch({shopOrderFacts(order)});
    return m_identities.recognise(order.asInteger(u"order_id"_s));
}

QSet<qint64> OrderReadAhead::knownProducts(const QList<qint64> &products)
{
    if (m_rowByRow)
        return productsIn(m_run.cad, products);
    return m_products;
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
    list.setParamInt(u"linguagem"_s, run.settings.linguagem);
    list.setParamInt(u"situacaominima"_s, lowestOrderStatus(run.mode));
    // A page of orders at a time, by key: a first run over years of shop orders holds no more of
    // them at once than the product upload holds products. The count is still the whole list's.
    KeysetPager pages{list, u"oc_order.order_id"_s, run.importChunk};
    pages.openFirst();
    const int count = pages.count();
    if (count > 0)
        run.log.mostrastatus(u"Recebendo: %1 venda(s)..."_s.arg(count),
                             u"RECEBENDO VENDA(S)"_s, true);
    if (run.isOpenCart()) {
        run.yield();
        run.setProgress(0, count);
    }
    OrderReadAhead ahead{run, run.importRowByRow};
    // Only a run with orders to import asks; the warning comes once per settings file.
    if (count > 0) {
        const QStringList loose = nonTransactionalOrderTables(cad.con);
        warnOnce(run.log, run.memory, u"tabelas_sem_transacao"_s, nonTransactionalWarning(loose));
        ahead.loose = !loose.isEmpty();
    }
    ChunkFlags flags{run, orderSent(), u"pedido"_s, run.importRowByRow};
    do {
        const QList<qint64> edited = flags.flushAfter([&] {
            // What is read for many orders at once is no one order's failure: it ends the phase.
            ahead.fetch(0, list.rowCount());
            for (list.first(); !list.eof(); list.next()) {
                run.yield();
                if (run.isOpenCart())
                    run.stepProgress();
                run.isolateRow(u"pedido"_s, QString::number(list.asInteger(u"order_id"_s)),
                               [&] { receiveOrder(run, ahead, flags); });
            }
        });
        // The orders the shop changed while they were imported.
        for (const qint64 orderId : edited)
            logLine(run.log, editedOrderLine(orderId));
        crashPoint("order.flagged");
    } while (pages.openNext());
    list.close();
    run.show(u"Sincronização concluida!"_s,
             run.isOpenCart() ? u"SINCRONIZAÇÃO DE PEDIDOS CONCLUIDA"_s
                              : u"SINCRONIZAÇÃO CONCLUIDA"_s);
}

} // namespace vitrana
