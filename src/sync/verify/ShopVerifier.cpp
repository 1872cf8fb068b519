#include "sync/verify/ShopVerifier.h"

#include "data/ManyRows.h"
#include "data/Cad.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "sync/run/ActivityLog.h"
#include "sync/catalogue/CatalogueChunk.h"
#include "sync/verify/CatalogueCompare.h"
#include "sync/run/Clock.h"
#include "sync/run/ConnectionSetup.h"
#include "sync/run/RunContext.h"
#include "sync/run/KeysetPager.h"
#include "sync/run/RunLock.h"
#include "sync/imports/StatusPush.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// A catalogue list checked row by row against what its upload would write.
struct CatalogueKind
{
    QString name;
    Query Cad::*list;   ///< the upload's list; its select is reused with another filter
    QString key;        ///< the key column as the list's select names it
    QString sent;       ///< the filter of rows flagged as sent
    QString erpTable;   ///< the table whose flag a repair sets back
    RowPlan (*plan)(const RunContext &, const Query &);
};

/// In run order.
QList<CatalogueKind> catalogueKinds()
{
    return {
        {u"brands"_s, &Cad::qmarca, u"codigo"_s, u"sincronizado = 'S'"_s, u"marca"_s, planBrand},
        {u"groups"_s, &Cad::qgrupo, u"codigo"_s, u"sincronizado = 'S'"_s, u"grupo"_s, planGroup},
        {u"subgroups"_s, &Cad::qsubgrupo, u"codigo"_s, u"sincronizado = 'S'"_s, u"subgrupo"_s, planSubgroup},
        {u"units"_s, &Cad::qunidade, u"codigo"_s, u"sincronizado = 'S'"_s, u"unidade"_s, planUnit},
        // A product whose price in the configured table waits is sent by the next run anyway.
        {u"products"_s, &Cad::qproduto, u"produto.codigo"_s,
         u"produto.sincronizado = 'S' and coalesce(i.sincronizado, 'S') = 'S'"_s, u"produto"_s, planProduct},
    };
}

/// Columns the upload stamps on every write: when it wrote, not what.
bool isStamp(const QString &table, const QString &column)
{
    static const QSet<QString> stamps{u"oc_product.date_modified"_s, u"oc_product.date_available"_s,
                                      u"oc_category.date_added"_s, u"oc_category.date_modified"_s};
    return stamps.contains(table + u'.' + column.toLower());
}

/// The shop orders flagged as imported since a date, read a page at a time.
const QString importedOrders = u"select order_id from oc_order where sincronizado = 'S' and date_added >= :desde"_s;
/// Which of some shop orders the ERP holds, in any status.
const QString erpOrders =
    u"select id_integracao from pedido where id_integracao in (%1) and empresa = ? and tipomovimento = ?"_s;
/// The shop customers flagged as imported, read a page at a time.
const QString importedCustomers = u"select customer_id, custom_field from oc_customer where sincronizado = 'S'"_s;
/// Which of some shop customers an ERP customer is linked to.
const QString linkedCustomers = u"select id_internet from cliente where opcao = 'CLIENTE' and id_internet in (%1)"_s;
/// An ERP customer with a CPF.
const QString customerWithCpf = u"select codigo from cliente where opcao = 'CLIENTE' and cpf = :cpf limit 1"_s;

/// Shop rows that carry an ERP code, with the ERP table that should hold it.
struct OrphanSource
{
    QString kind;
    QString table;
    QString select; ///< the key and codigo, read a page at a time
    QString key;    ///< the key column
    QString erpTable;
};

QList<OrphanSource> orphanSources(bool openCart)
{
    QList<OrphanSource> sources{
        {u"brands"_s, u"oc_manufacturer"_s,
         u"select manufacturer_id, marca as codigo from oc_manufacturer where marca > 0"_s, u"manufacturer_id"_s,
         u"marca"_s},
        {u"units"_s, u"oc_weight_class_description"_s,
         u"select distinct weight_class_id, unidade as codigo from oc_weight_class_description where unidade > 0"_s,
         u"weight_class_id"_s, u"unidade"_s},
        {u"groups"_s, u"oc_category_description"_s,
         u"select distinct category_id, grupo as codigo from oc_category_description "
         "where grupo > 0 and coalesce(subgrupo, 0) = 0"_s,
         u"category_id"_s, u"grupo"_s},
        {u"products"_s, u"oc_product"_s,
         u"select product_id, produto as codigo from oc_product where produto > 0"_s, u"product_id"_s,
         u"produto"_s},
    };
    sources.insert(3, openCart ? OrphanSource{u"subgroups"_s, u"oc_category_description"_s,
                                              u"select distinct category_id, subgrupo as codigo "
                                              "from oc_category_description where subgrupo > 0"_s,
                                              u"category_id"_s, u"subgrupo"_s}
                               : OrphanSource{u"subgroups"_s, u"oc_attribute"_s,
                                              u"select attribute_id, subgrupo as codigo from oc_attribute "
                                              "where subgrupo > 0"_s,
                                              u"attribute_id"_s, u"subgrupo"_s});
    return sources;
}

qint64 integerOf(const Value &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return *i;
    return 0;
}

/// The integers of the first column of @p result.
QSet<qint64> firstColumn(const ResultSet &result)
{
    QSet<qint64> values;
    for (const QList<Value> &row : result.rows)
        values.insert(integerOf(row.value(0)));
    return values;
}

/// The check of one catalogue row as the report shows it: the tables that lack it and the columns
/// that differ, stamps left out.
VerifyReport::Row reportRow(const CatalogueRowCheck &check)
{
    VerifyReport::Row row{.erp = check.codigo, .shop = check.shopId, .problem = check.failure, .missingTables = {}, .columns = {}};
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
        QString marks = u"?,"_s.repeated(part.size());
        marks.chop(1);
        QList<Value> params;
        for (const qint64 id : part)
            params << Value{id};
        // A flag holds only "S" or "N": "N" hands the row to the next run.
        connection.run(u"update %1 set sincronizado = 'N' where %2 in (%3)"_s.arg(table, key, marks).toUtf8(), params);
    }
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
{
}

void ShopVerifier::connectLinks()
{
    for (auto [connection, server] : {std::pair{&m_cad.con, &m_settings.erp}, std::pair{&m_cad.con_externo, &m_settings.shop}}) {
        connection->close();
        setUpLink(*connection, *server, m_settings);
        connection->open();
    }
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
    for (const CatalogueKind &kind : catalogueKinds()) {
        VerifyReport::Kind result{.name = kind.name, .inStep = 0, .differ = 0, .rows = {}};
        const Query &list = m_cad.*kind.list;
        const QString select = list.sql();
        const qsizetype where = select.lastIndexOf(u"\nwhere"_s);
        if (where < 0)
            throw Error{u"%1: a lista não tem filtro"_s.arg(list.name())};
        Query page{m_cad.con, list.name(), select.left(where) + u"\nwhere "_s + kind.sent};
        if (kind.list == &Cad::qproduto)
            page.setParamInt(u"tabela"_s, m_settings.tabela);
        KeysetPager pages{page, kind.key, rows};
        // One per list: the statements it prepares serve every page.
        CatalogueChunk compared{m_cad.con_externo};
        for (bool more = pages.openFirst(); more; more = pages.openNext()) {
            QList<CatalogueRowCheck> checks = compareCatalogueRows(run, page, compared, kind.plan);
            if (kind.list == &Cad::qsubgrupo)
                dropSharedIdLosers(run, checks);
            for (const CatalogueRowCheck &check : std::as_const(checks))
                addChecked(result, reportRow(check));
        }
        page.close();
        report.kinds << std::move(result);
    }
}

void ShopVerifier::compareOrders(VerifyReport &report)
{
    VerifyReport::Kind result{.name = u"orders"_s, .inStep = 0, .differ = 0, .rows = {}};
    const int rows = std::max(1, chunk);
    Query page{m_cad.con_externo, u"pedidosimportados"_s, importedOrders};
    // Older orders are left out: a change of company or movement type since then would make
    // them look missing.
    page.setParam(u"desde"_s, Value{m_clock.now().addDays(-std::max(0, m_settings.conferenciaDias))});
    KeysetPager pages{page, u"order_id"_s, rows};
    for (bool more = pages.openFirst(); more; more = pages.openNext()) {
        const QList<qint64> ids = pages.keys();
        const QSet<qint64> present = firstColumn(selectForIds(
            m_cad.con, erpOrders, ids, {}, {Value{qint64{m_settings.empresa}}, Value{qint64{m_settings.tipomovimento}}}));
        for (const qint64 id : std::as_const(ids))
            addChecked(result, {.erp = std::nullopt, .shop = id,
                                .problem = present.contains(id) ? QString{} : u"pedido ausente no ERP"_s,
                                .missingTables = {}, .columns = {}});
    }
    page.close();
    report.kinds << std::move(result);
}

void ShopVerifier::compareCustomers(VerifyReport &report)
{
    VerifyReport::Kind result{.name = u"customers"_s, .inStep = 0, .differ = 0, .rows = {}};
    const int rows = std::max(1, chunk);
    Query page{m_cad.con_externo, u"clientesimportados"_s, importedCustomers};
    Query byCpf{m_cad.con, u"clienteporcpf"_s, customerWithCpf};
    KeysetPager pages{page, u"customer_id"_s, rows};
    for (bool more = pages.openFirst(); more; more = pages.openNext()) {
        const QSet<qint64> linked = firstColumn(selectForIds(m_cad.con, linkedCustomers, pages.keys()));
        for (page.first(); !page.eof(); page.next()) {
            const qint64 id = page.asInteger(u"customer_id"_s);
            bool inStep = linked.contains(id);
            if (!inStep) {
                // A second shop customer with the CPF of an ERP customer: the import would only move
                // that customer's link back and forth.
                const QString cpfMember = valorjson(u"3"_s, page.asString(u"custom_field"_s));
                if (!somentenumeros(cpfMember).isEmpty()) {
                    byCpf.close();
                    byCpf.setParamText(u"cpf"_s, formatacpf(cpfMember));
                    byCpf.open();
                    inStep = !byCpf.isEmpty();
                    byCpf.close();
                }
            }
            addChecked(result, {.erp = std::nullopt, .shop = id,
                                .problem = inStep ? QString{} : u"sem cliente do ERP ligado a ele"_s,
                                .missingTables = {}, .columns = {}});
        }
    }
    page.close();
    report.kinds << std::move(result);
}

void ShopVerifier::compareStatusPushes(VerifyReport &report)
{
    VerifyReport::Kind result{.name = u"status_pushes"_s, .inStep = 0, .differ = 0, .rows = {}};
    const Query &source = m_cad.qsituacaopedidos;
    Query list{source.connection(), source.name(), source.sql()};
    list.setParamInt(u"usuario"_s, m_settings.usuario);
    list.setParamInt(u"empresa"_s, m_settings.empresa);
    list.setParamInt(u"tipomovimento"_s, m_settings.tipomovimento);
    list.open();
    for (list.first(); !list.eof(); list.next()) {
        const bool due = statusToPush(m_settings, list.asInteger(u"situacao_pedido"_s), list.asString(u"status"_s))
                             .has_value();
        addChecked(result, {.erp = list.asInteger(u"codigo"_s), .shop = list.asInteger(u"id_integracao"_s),
                            .problem = due ? u"situação não enviada à loja"_s : QString{},
                            .missingTables = {}, .columns = {}});
    }
    list.close();
    report.kinds << std::move(result);
}

void ShopVerifier::findOrphans(VerifyReport &report)
{
    const int rows = std::max(1, chunk);
    for (const OrphanSource &source : orphanSources(m_settings.shopMode == ShopMode::OpenCart)) {
        Query page{m_cad.con_externo, u"orfaos"_s, source.select};
        KeysetPager pages{page, source.key, rows};
        for (bool more = pages.openFirst(); more; more = pages.openNext()) {
            QList<std::pair<qint64, qint64>> linked;
            QList<qint64> codes;
            for (page.first(); !page.eof(); page.next()) {
                linked << std::pair{page.asInteger(source.key), page.asInteger(u"codigo"_s)};
                codes << linked.last().second;
            }
            const QSet<qint64> present = firstColumn(selectForIds(
                m_cad.con, u"select codigo from %1 where codigo in (%2)"_s.arg(source.erpTable, u"%1"_s), codes));
            for (const auto &[id, codigo] : std::as_const(linked))
                if (!present.contains(codigo))
                    report.orphans << VerifyReport::Orphan{
                        source.kind, source.table,
                        {.erp = codigo, .shop = id, .problem = u"código inexistente no ERP"_s, .missingTables = {},
                         .columns = {}}};
        }
        page.close();
    }
}

QString ShopVerifier::busyMessage()
{
    return u"sincronização já em andamento"_s;
}

std::optional<QStringList> ShopVerifier::repair(const VerifyReport &report)
{
    RunLock lock{m_cad.con};
    if (!lock.acquire(RunLock::name(m_settings.erp.database, m_settings.empresa)))
        return std::nullopt;
    // The link stays open after the repair: the lock is given back explicitly.
    const auto unlock = qScopeGuard([&lock] { lock.release(); });
    QStringList marked;
    const auto idsOf = [](const VerifyReport::Kind &kind, bool erp) {
        QList<qint64> ids;
        for (const VerifyReport::Row &row : kind.rows)
            if (const std::optional<qint64> &id = erp ? row.erp : row.shop; id && !ids.contains(*id))
                ids << *id;
        return ids;
    };
    for (const CatalogueKind &catalogue : catalogueKinds()) {
        const VerifyReport::Kind *kind = report.kind(catalogue.name);
        if (!kind || kind->rows.isEmpty())
            continue;
        const QList<qint64> ids = idsOf(*kind, true);
        markForNextRun(m_cad.con, catalogue.erpTable, u"codigo"_s, ids);
        marked << u"ERP %1: %2 marcado(s) \"N\" (%3)"_s.arg(catalogue.erpTable).arg(ids.size()).arg(idList(ids));
    }
    for (const auto &[name, table, key] : {std::tuple{u"orders"_s, u"oc_order"_s, u"order_id"_s},
                                           std::tuple{u"customers"_s, u"oc_customer"_s, u"customer_id"_s}}) {
        const VerifyReport::Kind *kind = report.kind(name);
        if (!kind || kind->rows.isEmpty())
            continue;
        const QList<qint64> ids = idsOf(*kind, false);
        markForNextRun(m_cad.con_externo, table, key, ids);
        marked << u"loja %1: %2 marcado(s) \"N\" (%3)"_s.arg(table).arg(ids.size()).arg(idList(ids));
    }
    return marked;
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
