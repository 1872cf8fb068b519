// The shop verifier: compares the ERP and the shop, and on request marks what differs for the next run.
// Talks to the ERP server (con) and the shop server (con_externo); only the repair writes, and only flags.
#include "sync/verify/ShopVerifier.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "data/ManyRows.h"
#include "data/Query.h"
#include "data/SentFlag.h"
#include "data/SqlBuilders.h"
#include "data/ValueReading.h"
#include "sync/catalogue/CatalogueChunk.h"
#include "sync/imports/CustomerIdentity.h"
#include "sync/imports/OrderFilter.h"
#include "sync/imports/OrderRecognition.h"
#include "sync/imports/ShopCancellation.h"
#include "sync/imports/StatusPush.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/run/KeysetPager.h"
#include "sync/run/RowKinds.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/RunLocks.h"
#include "sync/verify/CatalogueCompare.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// How a catalogue list is checked row by row against what its upload would write: its select is
/// reused with another filter.
struct CatalogueCheck
{
    QString key;  ///< the key column as the list's select names it
    QString sent; ///< the filter of rows flagged as sent
    RowPlan (*plan)(const RunContext &, const Query &);
};

/// The check of a catalogue kind's rows; empty for the other kinds.
std::optional<CatalogueCheck> catalogueCheck(RowKind kind)
{
    const QString flagged = u"sincronizado = 'S'"_s;
    switch (kind) {
    case RowKind::Brands:
        return CatalogueCheck{u"codigo"_s, flagged, planBrand};
    case RowKind::Groups:
        return CatalogueCheck{u"codigo"_s, flagged, planGroup};
    case RowKind::Subgroups:
        return CatalogueCheck{u"codigo"_s, flagged, planSubgroup};
    case RowKind::Units:
        return CatalogueCheck{u"codigo"_s, flagged, planUnit};
    case RowKind::Products:
        // A product whose price in the configured table waits is sent by the next run anyway.
        return CatalogueCheck{u"produto.codigo"_s,
                              u"produto.sincronizado = 'S' and coalesce(i.sincronizado, 'S') = 'S'"_s, planProduct};
    case RowKind::Customers:
    case RowKind::Orders:
    case RowKind::StatusPushes:
        break;
    }
    return std::nullopt;
}

/// Columns the upload stamps on every write: when it wrote, not what.
bool isStamp(const QString &table, const QString &column)
{
    static const QSet<QString> stamps{u"oc_product.date_modified"_s, u"oc_product.date_available"_s,
                                      u"oc_category.date_added"_s, u"oc_category.date_modified"_s};
    return stamps.contains(table + u'.' + column.toLower());
}

/// The shop orders flagged as imported since a date, with their statuses and languages, read a page
/// at a time.
const QString importedOrders = u"select order_id, date_added, customer_id, email, custom_field, firstname, "
                               "order_status_id, language_id from oc_order "
                               "where sincronizado = 'S' and date_added >= :desde"_s;
/// What the identity rule reads of some shop orders, for the repair.
const QString ordersToRepair =
    u"select order_id, date_added, customer_id, email, custom_field, firstname from oc_order where order_id in (%1)"_s;
/// The shop customers flagged as imported, read a page at a time.
const QString importedCustomers =
    u"select customer_id, custom_field, email, firstname from oc_customer where sincronizado = 'S'"_s;

/// Shop rows that carry an ERP code: the shop table that holds them, their select (the key and
/// codigo, read a page at a time) and the key column.
struct OrphanSource
{
    QString table;
    QString select;
    QString key;
};

/// The orphan source of a catalogue kind; empty for the other kinds.
std::optional<OrphanSource> orphanSource(RowKind kind, bool openCart)
{
    switch (kind) {
    case RowKind::Brands:
        return OrphanSource{u"oc_manufacturer"_s,
                            u"select manufacturer_id, marca as codigo from oc_manufacturer where marca > 0"_s,
                            u"manufacturer_id"_s};
    case RowKind::Units:
        return OrphanSource{u"oc_weight_class_description"_s,
                            u"select distinct weight_class_id, unidade as codigo from oc_weight_class_description "
                            "where unidade > 0"_s,
                            u"weight_class_id"_s};
    case RowKind::Groups:
        return OrphanSource{u"oc_category_description"_s,
                            u"select distinct category_id, grupo as codigo from oc_category_description "
                            "where grupo > 0 and coalesce(subgrupo, 0) = 0"_s,
                            u"category_id"_s};
    case RowKind::Subgroups:
        if (openCart)
            return OrphanSource{u"oc_category_description"_s,
                                u"select distinct category_id, subgrupo as codigo from oc_category_description "
                                "where subgrupo > 0"_s,
                                u"category_id"_s};
        return OrphanSource{u"oc_attribute"_s,
                            u"select attribute_id, subgrupo as codigo from oc_attribute where subgrupo > 0"_s,
                            u"attribute_id"_s};
    case RowKind::Products:
        return OrphanSource{u"oc_product"_s,
                            u"select product_id, produto as codigo from oc_product where produto > 0"_s,
                            u"product_id"_s};
    case RowKind::Customers:
    case RowKind::Orders:
    case RowKind::StatusPushes:
        break;
    }
    return std::nullopt;
}

/// The integers of the first column of @p result.
QSet<qint64> firstColumn(const ResultSet &result)
{
    QSet<qint64> values;
    for (const QList<Value> &row : result.rows)
        values.insert(integerOrZero(row.value(0)));
    return values;
}

/// The check of one catalogue row as the report shows it: the tables that lack it and the columns
/// that differ, stamps left out.
VerifyReport::Row reportRow(const CatalogueRowCheck &check)
{
    VerifyReport::Row row{.erp = check.codigo,
                          .shop = check.shopId,
                          .problem = check.failure,
                          .missingTables = {},
                          .columns = {}};
    for (const RowChange &change : check.changes) {
        if (change.kind == RowChange::Kind::Insert) {
            if (!row.missingTables.contains(change.table))
                row.missingTables << change.table;
            continue;
        }
        for (const ColumnChange &column : change.columns)
            if (!isStamp(change.table, column.column))
                row.columns << VerifyReport::Column{change.table, column.column, column.before, column.after};
    }
    return row;
}

/// Adds a checked row to its kind: counted as in step, or counted and kept as differing.
void addChecked(VerifyReport::Kind &kind, VerifyReport::Row row)
{
    if (row.missingTables.isEmpty() && row.columns.isEmpty() && row.problem.isEmpty()) {
        ++kind.inStep;
        return;
    }
    ++kind.differ;
    kind.rows << std::move(row);
}

/// Sets the sync flag of the rows of @p table whose @p key is one of @p ids to "N".
void markForNextRun(Connection &connection, const QString &table, const QString &key, const QList<qint64> &ids)
{
    constexpr qsizetype piece = 500;
    for (qsizetype at = 0; at < ids.size(); at += piece) {
        const QList<qint64> part = ids.mid(at, piece);
        const QString marks = placeholders(part.size());
        QList<Value> params;
        for (const qint64 id : part)
            params << Value{id};
        // A flag holds only "S" or "N": "N" hands the row to the next run.
        connection.run(u"update %1 set sincronizado = 'N' where %2 in (%3)"_s.arg(table, key, marks).toUtf8(), params);
    }
}

/// What differs for a shop order flagged as imported, by what the ERP holds for it.
QString orderProblem(qint64 orderId, const Recognition &known, const ShopOrderSide &shop)
{
    switch (known.outcome) {
    case Recognition::Outcome::Imported:
        return {};
    case Recognition::Outcome::Held:
        return heldOrderLine(orderId, *known.order, shop);
    case Recognition::Outcome::Reused:
        return u"pedido ausente no ERP; o ERP tem o número %1 em outro pedido (código %2)"_s.arg(orderId).arg(
            known.order->codigo);
    case Recognition::Outcome::New:
        break;
    }
    return u"pedido ausente no ERP"_s;
}

/// The repair's line for a shop order whose id the ERP holds only for another order.
QString reusedIdLine(qint64 orderId, const HeldOrder &held, const ShopOrderSide &shop)
{
    return u"pedido %1 da loja, de %2: o ERP tem o número em outro pedido (código %3, de %4, cliente %5); não "
           "marcado: confira qual dos dois é o da loja"_s
               .arg(QString::number(orderId), orderMomentText(shop.dateAdded.date(), shop.dateAdded.time()),
                    QString::number(held.codigo), orderMomentText(held.data, held.hora), QString::number(held.cliente));
}

/// Keeps the log line of an order the shop cancelled after its import, once for the report.
void noteShopCancellation(VerifyReport &report, const QString &line)
{
    if (!report.shopCancellations.contains(line))
        report.shopCancellations << line;
}

QString idList(const QList<qint64> &ids)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return texts.join(u", "_s);
}

} // namespace

ShopVerifier::ShopVerifier(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock)
    : m_cad{cad}
    , m_settings{settings}
    , m_log{log}
    , m_clock{clock}
{}

void ShopVerifier::connectLinks()
{
    openLink(m_cad.con, m_settings.erp, m_settings);
    openLink(m_cad.con_externo, m_settings.shop, m_settings);
    Query &parameters = m_cad.qparametros;
    parameters.close();
    parameters.setParamInt(u"empresa"_s, m_settings.empresa);
    parameters.open();
}

VerifyReport ShopVerifier::verify()
{
    VerifyReport report;
    if (m_settings.shopMode == ShopMode::None) {
        report.error = u"nenhum modo escolhido (OPENCART ou WORDPRESS)"_s;
        return report;
    }
    try {
        connectLinks();
        RunContext run{m_cad, m_settings, m_log, m_clock, m_settings.shopMode};
        // The catalogue in run order, then orders before customers, as the report has always
        // listed them.
        compareCatalogue(run, report);
        compareOrders(report);
        compareCustomers(report);
        compareStatusPushes(report);
        findOrphans(report);
    } catch (const std::exception &e) {
        report.error = errorText(e);
    }
    return report;
}

void ShopVerifier::compareCatalogue(RunContext &run, VerifyReport &report)
{
    const int rows = std::max(1, chunk);
    for (const RowKindEntry &kind : rowKinds()) {
        const std::optional<CatalogueCheck> check = catalogueCheck(kind.kind);
        if (!check)
            continue;
        VerifyReport::Kind result{.name = kind.key, .inStep = 0, .differ = 0, .rows = {}};
        const Query &list = m_cad.*kind.list;
        // A list that is a union selects the same columns in each select; the first serves.
        const std::optional<QString> select = selectWithFilter(unionSelects(list.sql()).constFirst(), check->sent);
        if (!select)
            throw Error{u"%1: a lista não tem filtro"_s.arg(list.name())};
        Query page{m_cad.con, list.name(), *select};
        if (kind.kind == RowKind::Products)
            page.setParamInt(u"tabela"_s, m_settings.tabela);
        KeysetPager pages{page, check->key, rows};
        // One per list: the statements it prepares serve every page.
        CatalogueChunk compared{m_cad.con_externo};
        for (bool more = pages.openFirst(); more; more = pages.openNext()) {
            QList<CatalogueRowCheck> rowChecks = compareCatalogueRows(run, page, compared, check->plan);
            if (kind.kind == RowKind::Subgroups)
                dropSharedIdLosers(run, rowChecks);
            for (const CatalogueRowCheck &rowCheck : std::as_const(rowChecks))
                addChecked(result, reportRow(rowCheck));
        }
        page.close();
        report.kinds << std::move(result);
    }
}

void ShopVerifier::compareOrders(VerifyReport &report)
{
    VerifyReport::Kind result{.name = rowKind(RowKind::Orders).key, .inStep = 0, .differ = 0, .rows = {}};
    const int rows = std::max(1, chunk);
    Query page{m_cad.con_externo, u"pedidosimportados"_s, importedOrders};
    // Older orders are left out: a change of company or movement type since then would make
    // them look missing.
    page.setParam(u"desde"_s, Value{m_clock.now().addDays(-std::max(0, m_settings.conferenciaDias))});
    KeysetPager pages{page, u"order_id"_s, rows};
    // The import's own rule, and its own scope.
    OrderIdentities identities{m_cad.con, m_cad.con_externo, m_settings.empresa};
    const OrderFilter filter = orderFilter(m_settings, m_clock.now(),
                                           otherLanguagesFrom(m_cad, m_settings, memory, false));
    VerifyReport::OrdersApart &apart = report.ordersApart;
    apart.otherLanguage = countOrders(m_cad.con_externo, filter, true).otherLanguage;
    const QList<int> cancelled = shopCancelledStatuses(m_settings);
    for (bool more = pages.openFirst(); more; more = pages.openNext()) {
        QList<ShopOrderFacts> facts;
        QHash<qint64, qint64> statuses;
        QHash<qint64, int> languages;
        for (page.first(); !page.eof(); page.next()) {
            facts << shopOrderFacts(page);
            statuses.insert(facts.constLast().orderId, page.asInteger(u"order_status_id"_s));
            languages.insert(facts.constLast().orderId, static_cast<int>(page.asInteger(u"language_id"_s)));
        }
        identities.fetch(facts);
        for (const ShopOrderFacts &order : std::as_const(facts)) {
            const Recognition known = identities.recognise(order.orderId);
            const int status = static_cast<int>(statuses.value(order.orderId));
            const int language = languages.value(order.orderId);
            const bool absent = known.outcome == Recognition::Outcome::New
                                || known.outcome == Recognition::Outcome::Reused;
            if (absent && filter.beforeStart(order.dateAdded)) {
                ++apart.beforeStart;
                continue;
            }
            if (absent && filter.cutsLanguage(language, order.dateAdded)) {
                ++apart.otherLanguage;
                continue;
            }
            if (absent && filter.ignoresStatus(status)) {
                ++apart.ignoredStatus;
                continue;
            }
            QString problem = orderProblem(order.orderId, known, identities.side(order.orderId));
            if (known.outcome == Recognition::Outcome::Imported
                && cancelledAfterImport(cancelled, statuses.value(order.orderId), *known.order)) {
                problem = shopCancellationProblem(*known.order);
                noteShopCancellation(report, shopCancellationLine(order.orderId, *known.order));
            }
            addChecked(result, {.erp = known.order ? std::optional{known.order->codigo} : std::nullopt,
                                .shop = order.orderId,
                                .problem = problem,
                                .missingTables = {},
                                .columns = {}});
        }
    }
    page.close();
    report.kinds << std::move(result);
}

void ShopVerifier::compareCustomers(VerifyReport &report)
{
    VerifyReport::Kind result{.name = rowKind(RowKind::Customers).key, .inStep = 0, .differ = 0, .rows = {}};
    const int rows = std::max(1, chunk);
    Query page{m_cad.con_externo, u"clientesimportados"_s, importedCustomers};
    KeysetPager pages{page, u"customer_id"_s, rows};
    for (bool more = pages.openFirst(); more; more = pages.openNext()) {
        QList<qint64> ids;
        QList<ShopPerson> persons;
        QHash<qint64, QString> unreadable;
        for (page.first(); !page.eof(); page.next()) {
            const qint64 id = page.asInteger(u"customer_id"_s);
            const QString email = page.asString(u"email"_s);
            const QString firstName = page.asString(u"firstname"_s);
            ids << id;
            try {
                persons << shopPerson(m_cad.con, id, page.asString(u"custom_field"_s), email, firstName);
            } catch (const ConversionError &e) {
                // One customer's unreadable fields differ unless the link finds it; they do not end
                // the verification.
                unreadable.insert(id, e.message());
                persons << shopPerson(m_cad.con, id, QString{}, email, firstName);
            }
        }
        // The imports' own rule: a second shop customer with the CPF of an ERP customer is found
        // there, as the import would only move that customer's link back and forth.
        const QList<ErpCustomers> found = erpCustomersOf(m_cad.con, persons);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QString near = found[i].nearMatch.isEmpty() ? QString{} : u"; "_s + found[i].nearMatch;
            const QString problem = !found[i].codes.isEmpty()     ? QString{}
                                    : unreadable.contains(ids[i]) ? unreadable.value(ids[i])
                                                                  : u"sem cliente do ERP ligado a ele"_s + near;
            addChecked(result,
                       {.erp = std::nullopt, .shop = ids[i], .problem = problem, .missingTables = {}, .columns = {}});
        }
    }
    page.close();
    report.kinds << std::move(result);
}

void ShopVerifier::compareStatusPushes(VerifyReport &report)
{
    VerifyReport::Kind result{.name = rowKind(RowKind::StatusPushes).key, .inStep = 0, .differ = 0, .rows = {}};
    const qsizetype rows = std::max(1, chunk);
    OrderIdentities identities{m_cad.con, m_cad.con_externo, m_settings.empresa};
    const QList<int> cancelled = shopCancelledStatuses(m_settings);
    QList<StatusPushRow> due;
    // Each due push as the push would find its shop order: one that cannot go says why.
    const auto checkDue = [&] {
        const QList<PushFate> fates = pushFates(m_cad, identities, due, cancelled);
        for (qsizetype i = 0; i < due.size(); ++i) {
            const StatusPushRow &row = due[i];
            QString problem;
            switch (fates[i]) {
            case PushFate::Due:
                problem = u"situação não enviada à loja"_s;
                break;
            case PushFate::Held:
                problem = heldOrderLine(row.shopOrder, row.order, identities.side(row.shopOrder));
                break;
            case PushFate::Gone:
                problem = goneOrderLine(row);
                break;
            case PushFate::Cancelled:
                // Never pushed; settled when the ERP's staff cancelled theirs too.
                if (!erpOrderCancelled(row.order)) {
                    problem = shopCancellationProblem(row.order);
                    noteShopCancellation(report, shopCancellationLine(row.shopOrder, row.order));
                }
                break;
            }
            addChecked(result, {.erp = row.erpOrder,
                                .shop = row.shopOrder,
                                .problem = problem,
                                .missingTables = {},
                                .columns = {}});
        }
        due.clear();
    };
    forEachStatusPushAside(m_cad, m_settings, [&](const StatusPushRow &row) {
        if (!row.due) {
            addChecked(result,
                       {.erp = row.erpOrder, .shop = row.shopOrder, .problem = {}, .missingTables = {}, .columns = {}});
            return;
        }
        due << row;
        if (due.size() >= rows)
            checkDue();
    });
    if (!due.isEmpty())
        checkDue();
    report.kinds << std::move(result);
}

void ShopVerifier::findOrphans(VerifyReport &report)
{
    const int rows = std::max(1, chunk);
    for (const RowKindEntry &kind : rowKindsListed()) {
        const std::optional<OrphanSource> source = orphanSource(kind.kind, m_settings.shopMode == ShopMode::OpenCart);
        if (!source)
            continue;
        Query page{m_cad.con_externo, u"orfaos"_s, source->select};
        KeysetPager pages{page, source->key, rows};
        for (bool more = pages.openFirst(); more; more = pages.openNext()) {
            QList<std::pair<qint64, qint64>> linked;
            QList<qint64> codes;
            for (page.first(); !page.eof(); page.next()) {
                linked << std::pair{page.asInteger(source->key), page.asInteger(u"codigo"_s)};
                codes << linked.last().second;
            }
            const QSet<qint64> present = firstColumn(
                selectForIds(m_cad.con, selectByKeys(u"codigo"_s, kind.flag->table(), u"codigo"_s), codes));
            for (const auto &[id, codigo] : std::as_const(linked))
                if (!present.contains(codigo))
                    report.orphans << VerifyReport::Orphan{kind.key,
                                                           source->table,
                                                           {.erp = codigo,
                                                            .shop = id,
                                                            .problem = u"código inexistente no ERP"_s,
                                                            .missingTables = {},
                                                            .columns = {}}};
        }
        page.close();
    }
}

/// What the ERP holds for each of the shop orders @p ids still in the shop, by the import's rule.
QHash<qint64, Recognition> ShopVerifier::recogniseOrders(const QList<qint64> &ids, OrderIdentities &identities)
{
    constexpr qsizetype piece = 500;
    QHash<qint64, Recognition> found;
    for (qsizetype at = 0; at < ids.size(); at += piece) {
        Query rows{m_cad.con_externo, u"pedidosareparar"_s};
        rows.load(selectForIds(m_cad.con_externo, ordersToRepair, ids.mid(at, piece)));
        QList<ShopOrderFacts> facts;
        for (rows.first(); !rows.eof(); rows.next())
            facts << shopOrderFacts(rows);
        identities.fetch(facts);
        for (const ShopOrderFacts &order : std::as_const(facts))
            found.insert(order.orderId, identities.recognise(order.orderId));
    }
    return found;
}

std::optional<RepairOutcome> ShopVerifier::repair(const VerifyReport &report)
{
    RunLocks locks{m_cad};
    const bool taken = locks.acquireAll(m_settings);
    // Said on every repair that meets it: a repair is the operator's own, and rare.
    if (const std::optional<QString> refusal = locks.refusal(); refusal && !refusal->isEmpty())
        logLine(m_log, *refusal);
    if (!taken)
        return std::nullopt;
    // The links stay open after the repair: the locks are given back explicitly.
    const auto unlock = qScopeGuard([&locks] { locks.releaseAll(); });
    RepairOutcome outcome;
    const auto idsOf = [](const VerifyReport::Kind &kind, bool erp) {
        QList<qint64> ids;
        for (const VerifyReport::Row &row : kind.rows)
            if (const std::optional<qint64> &id = erp ? row.erp : row.shop; id && !ids.contains(*id))
                ids << *id;
        return ids;
    };
    // In the report's order; the push has no flag of its own.
    for (const VerifyReport::Kind &kind : report.kinds) {
        const RowKindEntry *entry = rowKindWithKey(kind.name);
        if (!entry || !entry->flag || kind.rows.isEmpty())
            continue;
        const bool erp = entry->source == RowSource::Erp;
        QList<qint64> ids = idsOf(kind, erp);
        if (entry->kind == RowKind::Orders) {
            // Asked again, as the next run will: only an order the ERP holds in no form goes back.
            OrderIdentities identities{m_cad.con, m_cad.con_externo, m_settings.empresa};
            const QHash<qint64, Recognition> known = recogniseOrders(ids, identities);
            for (const qint64 id : std::as_const(ids)) {
                const Recognition recognition = known.value(id);
                if (recognition.outcome == Recognition::Outcome::Held)
                    outcome.apart << heldOrderLine(id, *recognition.order, identities.side(id));
                else if (recognition.outcome == Recognition::Outcome::Reused)
                    outcome.apart << reusedIdLine(id, *recognition.order, identities.side(id));
            }
            ids.removeIf([&known](qint64 id) {
                return !known.contains(id) || known.value(id).outcome != Recognition::Outcome::New;
            });
            if (ids.isEmpty())
                continue;
        }
        const SentFlag &flag = *entry->flag;
        markForNextRun(erp ? m_cad.con : m_cad.con_externo, flag.table(), flag.keys().constFirst(), ids);
        outcome.marked << u"%1 %2: %3 marcado(s) \"N\" (%4)"_s.arg(erp ? u"ERP"_s : u"loja"_s, flag.table())
                              .arg(ids.size())
                              .arg(idList(ids));
    }
    return outcome;
}

QString verifySummary(const VerifyReport &report)
{
    if (report.error)
        return u"Conferência não concluída: %1"_s.arg(*report.error);
    QStringList parts;
    for (const VerifyReport::Kind &kind : report.kinds)
        parts << u"%1 %2 em dia, %3 diferentes"_s.arg(VerifyReport::label(kind.name)).arg(kind.inStep).arg(kind.differ);
    parts << u"órfãos %1"_s.arg(report.orphans.size());
    return u"Conferência: "_s + parts.join(u"; "_s);
}

} // namespace vitrana
