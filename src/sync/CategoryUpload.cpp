#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/BatchUpsert.h"
#include "data/ManyRows.h"
#include "data/Cad.h"
#include "data/KeyedUpsert.h"
#include "data/SentFlag.h"
#include "sync/Assignments.h"
#include "sync/CatalogueChunk.h"
#include "sync/CatalogueCompare.h"
#include "sync/Clock.h"
#include "sync/CombinedId.h"
#include "sync/LanguageUpsert.h"
#include "sync/RunContext.h"
#include "text/Error.h"

#include <QMap>

#include <algorithm>
#include <utility>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The language the category description target's own text selects.
constexpr int descriptionLookupLanguage = 1;
/// The language WordPress mode writes.
constexpr int wordPressLanguage = 2;

LanguageUpsert descriptionTarget(Cad &cad)
{
    return LanguageUpsert{cad.grupo_subgrupo_externo,
                          u"select * from oc_category_description\n"
                          "where category_id = :grupo and language_id = :linguagem"_s,
                          descriptionLookupLanguage};
}

/// One OpenCart category as the group and subgroup phases write it.
struct Category
{
    qint64 id;       ///< shop category id
    QString text;    ///< name and every description text
    qint64 grupo;    ///< ERP group code
    qint64 subgrupo; ///< ERP subgroup code, 0 for a group
    qint64 parent;   ///< parent category id, 0 for a top category
};

/// A path row of a category: path_id and level.
using PathRow = std::pair<qint64, qint64>;

/// The path rows of a category as the shop itself writes them: the parent at level 0 and the
/// category itself at the next level (a top category is its own path, at level 0).
QList<PathRow> wantedPaths(qint64 id, qint64 parent)
{
    QList<PathRow> wanted;
    if (parent > 0)
        wanted << PathRow{parent, qint64{0}};
    wanted << PathRow{id, qint64{wanted.size()}};
    return wanted;
}

/// What writing the paths of a category does to its rows @p rows: rows that say anything else
/// than the wanted ones, such as those of an earlier upload, go (by path id), and wanted rows
/// not present are added.
struct PathChange
{
    QList<qint64> deleted;
    QList<PathRow> inserted;
};

PathChange pathChange(const QList<PathRow> &rows, qint64 id, qint64 parent)
{
    const QList<PathRow> wanted = wantedPaths(id, parent);
    QList<qint64> present;
    PathChange change;
    for (const PathRow &row : rows) {
        if (wanted.contains(row))
            present << row.first;
        else
            change.deleted << row.first;
    }
    for (const PathRow &row : wanted)
        if (!present.contains(row.first))
            change.inserted << row;
    return change;
}

void writePaths(Cad &cad, qint64 id, qint64 parent)
{
    Query &paths = cad.grupo_path;
    paths.close();
    paths.setParamInt(u"grupo"_s, id);
    paths.open();
    QList<PathRow> rows;
    for (paths.first(); !paths.eof(); paths.next())
        rows << PathRow{paths.asInteger(u"path_id"_s), paths.asInteger(u"level"_s)};
    paths.close();
    const PathChange change = pathChange(rows, id, parent);

    Query &q = cad.qauxext;
    q.close();
    q.setSql(u"delete from oc_category_path where category_id = :category_id and path_id = :path_id"_s);
    for (const qint64 pathId : change.deleted) {
        q.setParamInt(u"category_id"_s, id);
        q.setParamInt(u"path_id"_s, pathId);
        q.execute();
    }
    q.setSql(u"insert into oc_category_path (category_id, path_id, level) values (:category_id, :path_id, :level)"_s);
    for (const auto &[pathId, level] : change.inserted) {
        q.setParamInt(u"category_id"_s, id);
        q.setParamInt(u"path_id"_s, pathId);
        q.setParamInt(u"level"_s, level);
        q.execute();
    }
}

/// The path rows of the categories of a chunk: read in one statement, changed in memory row after
/// row as writePaths would change them in the shop, then sent as the deletes and inserts that lead
/// from the rows read to the rows left.
class ChunkPaths
{
public:
    explicit ChunkPaths(Connection &shop)
        : m_shop{shop}
    {
    }

    void read(const QList<qint64> &ids)
    {
        static const QString pathsOfCategories =
            u"select category_id, path_id, level from oc_category_path where category_id in (%1)"_s;
        m_read.clear();
        m_rows.clear();
        if (ids.isEmpty())
            return;
        for (const qint64 id : ids)
            m_read[id];
        const ResultSet result = selectForIds(m_shop, pathsOfCategories, ids);
        for (const QList<Value> &row : std::as_const(result.rows))
            m_read[integerOf(row[0])] << PathRow{integerOf(row[1]), integerOf(row[2])};
        m_rows = m_read;
    }

    void write(qint64 id, qint64 parent)
    {
        QList<PathRow> &rows = m_rows[id];
        const PathChange change = pathChange(rows, id, parent);
        rows.removeIf([&](const PathRow &row) { return change.deleted.contains(row.first); });
        rows << change.inserted;
    }

    void send()
    {
        static const QString deletePaths = u"delete from oc_category_path where (category_id, path_id) in "_s;
        static const QString insertPaths = u"insert into oc_category_path (category_id, path_id, level) values "_s;
        QList<QList<Value>> deleted;  // category_id, path_id
        QList<QList<Value>> inserted; // category_id, path_id, level
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            const qint64 id = it.key();
            const QList<PathRow> &before = m_read[id];
            QList<qint64> pathIds;
            for (const QList<PathRow> *rows : {&before, &it.value()})
                for (const PathRow &row : *rows)
                    if (!pathIds.contains(row.first))
                        pathIds << row.first;
            for (const qint64 pathId : std::as_const(pathIds)) {
                const QList<PathRow> was = rowsOf(before, pathId);
                const QList<PathRow> is = rowsOf(it.value(), pathId);
                if (was == is)
                    continue;
                if (!was.isEmpty())
                    deleted << QList<Value>{Value{id}, Value{pathId}};
                for (const PathRow &row : is)
                    inserted << QList<Value>{Value{id}, Value{row.first}, Value{row.second}};
            }
        }
        // The list of pairs takes the rows as its entries: `in ((?,?),(?,?))`.
        sendManyRows(m_shop, deletePaths + u'(', u")"_s, deleted);
        sendManyRows(m_shop, insertPaths, {}, inserted);
    }

private:
    static qint64 integerOf(const Value &value)
    {
        const qint64 *number = std::get_if<qint64>(&value);
        return number ? *number : 0;
    }

    /// The rows of one path id, in a fixed order.
    static QList<PathRow> rowsOf(const QList<PathRow> &rows, qint64 pathId)
    {
        QList<PathRow> out;
        for (const PathRow &row : rows)
            if (row.first == pathId)
                out << row;
        std::sort(out.begin(), out.end());
        return out;
    }

    Connection &m_shop;
    QMap<qint64, QList<PathRow>> m_read;
    QMap<qint64, QList<PathRow>> m_rows;
};

/// The rows of a category other than its paths, as the keyed upserts write them; the description
/// is keyed by the category alone, as its target's fixed lookup is.
struct CategoryRows
{
    RowWrite description;
    RowWrite layout;
    RowWrite store;
    RowWrite category;
};

CategoryRows openCartRows(RunContext &run, const Category &c, int language)
{
    const QList<Assignment> key{integer(u"grupo"_s, c.id)};
    // Both dates tell when the category was last sent; image is the shop's.
    const QDateTime now = run.clock.now();
    return {.description = {.keys = key,
                            .columns = {integer(u"category_id"_s, c.id), integer(u"language_id"_s, language),
                                        text(u"name"_s, c.text), text(u"description"_s, c.text),
                                        text(u"meta_title"_s, c.text), text(u"meta_description"_s, c.text),
                                        text(u"meta_keyword"_s, c.text), integer(u"grupo"_s, c.grupo),
                                        integer(u"subgrupo"_s, c.subgrupo)},
                            .insertOnly = {}},
            .layout = {.keys = key,
                       .columns = {integer(u"category_id"_s, c.id), integer(u"store_id"_s, 0),
                                   integer(u"layout_id"_s, 3)},
                       .insertOnly = {}},
            .store = {.keys = key,
                      .columns = {integer(u"category_id"_s, c.id), integer(u"store_id"_s, 0)},
                      .insertOnly = {}},
            .category = {.keys = key,
                         .columns = {integer(u"category_id"_s, c.id), integer(u"parent_id"_s, c.parent),
                                     integer(u"top"_s, 1), integer(u"column"_s, 1), integer(u"sort_order"_s, 1),
                                     integer(u"status"_s, 1), dateTime(u"date_added"_s, now),
                                     dateTime(u"date_modified"_s, now)},
                         .insertOnly = {}}};
}

/// A WordPress group: description, layout and store rows; no category row.
CategoryRows wordPressRows(qint64 codigo, const QString &descricao)
{
    const QList<Assignment> key{integer(u"grupo"_s, codigo)};
    return {.description = {.keys = key,
                            .columns = {integer(u"category_id"_s, codigo), integer(u"grupo"_s, codigo),
                                        integer(u"subgrupo"_s, 0), text(u"name"_s, descricao),
                                        text(u"meta_title"_s, descricao),
                                        integer(u"language_id"_s, wordPressLanguage)},
                            .insertOnly = {}},
            .layout = {.keys = key,
                       .columns = {integer(u"category_id"_s, codigo), integer(u"store_id"_s, 0),
                                   integer(u"layout_id"_s, 1)},
                       .insertOnly = {}},
            .store = {.keys = key,
                      .columns = {integer(u"category_id"_s, codigo), integer(u"store_id"_s, 0)},
                      .insertOnly = {}},
            .category = {}};
}

RowWrite attributeRow(const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    return {.keys = {integer(u"subgrupo"_s, codigo)},
            .columns = {integer(u"attribute_id"_s, codigo), integer(u"attribute_group_id"_s, list.asInteger(u"grupo"_s)),
                        integer(u"sort_order"_s, list.asInteger(u"ordenacao"_s)), integer(u"subgrupo"_s, codigo)},
            .insertOnly = {}};
}

/// The category of the current group row.
Category groupCategory(const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    return {.id = codigo, .text = list.asString(u"descricao"_s), .grupo = codigo, .subgrupo = 0, .parent = 0};
}

/// The category of the current subgroup row. Throws ConversionError when its combined id does
/// not fit, before anything is written for it.
Category subgroupCategory(const Query &list)
{
    const qint64 grupo = list.asInteger(u"grupo"_s);
    return {.id = combinedId(list, u"grupo"_s, u"codigo"_s),
            .text = list.asString(u"descricao"_s),
            .grupo = grupo,
            .subgrupo = list.asInteger(u"codigo"_s),
            .parent = grupo};
}

void writeCategory(RunContext &run, LanguageUpsert &descriptions, const Category &c)
{
    Cad &cad = run.cad;
    const int language = run.settings.linguagem;
    const CategoryRows rows = openCartRows(run, c, language);
    descriptions.write(rows.description, language);
    closeShopLink(cad); // the description is written; the links and the category row follow
    keyedUpsert(cad.grupo_layout, rows.layout);
    keyedUpsert(cad.grupo_store, rows.store);
    writePaths(cad, c.id, c.parent);
    keyedUpsert(cad.grupovinculo, rows.category);
    closeShopLink(cad); // the category's shop writes are done
}

void sendGroupToWordPress(RunContext &run, LanguageUpsert &descriptions, qint64 codigo, const QString &descricao)
{
    Cad &cad = run.cad;
    const CategoryRows rows = wordPressRows(codigo, descricao);
    descriptions.write(rows.description, wordPressLanguage);
    keyedUpsert(cad.grupo_layout, rows.layout);
    keyedUpsert(cad.grupo_store, rows.store);
    // Opened only: the path rows of a WordPress shop are left alone, but the table must be readable.
    cad.grupo_path.close();
    cad.grupo_path.setParamInt(u"grupo"_s, codigo);
    cad.grupo_path.open();
    closeShopLink(cad); // the group's shop writes are done
}

/// The shop tables of the categories, each written a chunk at a time. The description is found
/// by the language written, as the row-by-row target finds it.
struct CategoryTables
{
    explicit CategoryTables(Connection &shop)
        : description{shop,
                      u"oc_category_description"_s,
                      {{u"grupo"_s, u"category_id"_s}, {u"linguagem"_s, u"language_id"_s}},
                      u"category_id"_s}
        , layout{shop, u"oc_category_to_layout"_s, {{u"grupo"_s, u"category_id"_s}}, u"category_id"_s}
        , store{shop, u"oc_category_to_store"_s, {{u"grupo"_s, u"category_id"_s}}, u"category_id"_s}
        , category{shop, u"oc_category"_s, {{u"grupo"_s, u"category_id"_s}}, u"category_id"_s}
        , paths{shop}
    {
    }

    BatchUpsert description;
    BatchUpsert layout;
    BatchUpsert store;
    BatchUpsert category;
    ChunkPaths paths;
};

/// Plans the rows of category @p c in @p chunk; its path rows are changed in @p paths.
void planCategory(RunContext &run, CatalogueChunk &chunk, CategoryTables &t, const Category &c,
                  QList<std::pair<qint64, qint64>> &paths)
{
    const int language = run.settings.linguagem;
    CategoryRows rows = openCartRows(run, c, language);
    rows.description.keys << integer(u"linguagem"_s, language);
    chunk.write(t.description, rows.description);
    chunk.write(t.layout, rows.layout);
    chunk.write(t.store, rows.store);
    chunk.write(t.category, rows.category);
    paths << std::pair{c.id, c.parent};
}

/// One OpenCart chunk of @p rows list rows, from the list's current row, each made a category by
/// @p category: every category (and so every combined id) is formed before the chunk writes
/// anything. Sends the planned rows, then the path rows of its categories in list order.
void sendOpenCartChunk(RunContext &run, Query &list, int rows, CategoryTables &t,
                       Category (*category)(const Query &), const SentFlag &flag)
{
    CatalogueChunk chunk{{&t.description, &t.layout, &t.store, &t.category}};
    QList<std::pair<qint64, qint64>> paths;
    for (int i = 0; i < rows; ++i, list.next()) {
        const Category c = category(list);
        chunk.addRow(list, c.id);
        planCategory(run, chunk, t, c, paths);
    }
    chunk.send(run, flag, [&] {
        t.paths.read(chunk.ids());
        for (const auto &[id, parent] : paths)
            t.paths.write(id, parent);
        t.paths.send();
    });
}

} // namespace

void sendGroups(RunContext &run)
{
    Query &list = run.cad.qgrupo;
    LanguageUpsert descriptions = descriptionTarget(run.cad);
    CategoryTables tables{run.cad.con_externo};
    run.runChunkedListPhase(
        list,
        {
            .message = u"Enviando grupos..."_s,
            .label = u"GRUPO"_s,
            .assignParams = {},
            .perRow =
                [&] {
                    if (run.isOpenCart())
                        writeCategory(run, descriptions, groupCategory(list));
                    else
                        sendGroupToWordPress(run, descriptions, list.asInteger(u"codigo"_s),
                                             list.asString(u"descricao"_s));
                    grupoSent().markRow(run.cad.Qaux, list);
                },
            .progress = true,
            .listBeforeMessage = false,
        },
        [&](int rows) {
            if (run.isOpenCart()) {
                sendOpenCartChunk(run, list, rows, tables, groupCategory, grupoSent());
                return;
            }
            CatalogueChunk chunk{{&tables.description, &tables.layout, &tables.store}};
            for (int i = 0; i < rows; ++i, list.next()) {
                const qint64 codigo = list.asInteger(u"codigo"_s);
                chunk.addRow(list, codigo);
                CategoryRows written = wordPressRows(codigo, list.asString(u"descricao"_s));
                written.description.keys << integer(u"linguagem"_s, wordPressLanguage);
                chunk.write(tables.description, written.description);
                chunk.write(tables.layout, written.layout);
                chunk.write(tables.store, written.store);
            }
            // The path rows are read and left alone, as row by row.
            chunk.send(run, grupoSent(), [&] { tables.paths.read(chunk.ids()); });
        });
}

void sendSubgroups(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qsubgrupo;
    LanguageUpsert descriptions = descriptionTarget(cad);
    CategoryTables tables{cad.con_externo};
    BatchUpsert attributes{cad.con_externo, u"oc_attribute"_s, {{u"subgrupo"_s, u"attribute_id"_s}},
                           u"attribute_id"_s};
    run.runChunkedListPhase(
        list,
        {
            .message = u"Enviando subgrupos..."_s,
            .label = u"SUB GRUPO"_s,
            .assignParams = {},
            .perRow =
                [&] {
                    if (run.isOpenCart()) {
                        writeCategory(run, descriptions, subgroupCategory(list));
                    } else {
                        // Before as well: the attribute is looked up on a fresh link, whatever the
                        // group phase or an earlier row left open.
                        closeShopLink(cad);
                        keyedUpsert(cad.qvinculoexterno, attributeRow(list));
                        closeShopLink(cad); // the attribute is written
                    }
                    subgrupoSent().markRow(cad.Qaux, list);
                },
            .progress = true,
            .listBeforeMessage = false,
        },
        [&](int rows) {
            if (run.isOpenCart()) {
                sendOpenCartChunk(run, list, rows, tables, subgroupCategory, subgrupoSent());
                return;
            }
            CatalogueChunk chunk{{&attributes}};
            for (int i = 0; i < rows; ++i, list.next()) {
                chunk.addRow(list, list.asInteger(u"codigo"_s));
                chunk.write(attributes, attributeRow(list));
            }
            chunk.send(run, subgrupoSent());
        });
}

namespace {

/// The checks of the chunk's rows, as @p ids gives their shop ids in list order.
QList<CatalogueRowCheck> checksOf(CatalogueChunk &chunk, const QList<qint64> &codigos)
{
    const QList<QList<RowChange>> changes = chunk.compare();
    QList<CatalogueRowCheck> checks;
    for (qsizetype i = 0; i < codigos.size(); ++i)
        checks << CatalogueRowCheck{.codigo = codigos[i], .shopId = chunk.ids()[i], .hidden = false, .changes = changes[i]};
    return checks;
}

/// The ERP subgroup whose data the shop's category description holds, when it is another one than
/// the row checked; 0 otherwise.
qint64 otherSubgroupInShop(const CatalogueRowCheck &check)
{
    for (const RowChange &change : check.changes) {
        if (change.table != u"oc_category_description"_s || change.kind != RowChange::Kind::Update)
            continue;
        for (const ColumnChange &column : change.columns)
            if (column.column.compare(u"subgrupo"_s, Qt::CaseInsensitive) == 0)
                if (const auto *held = std::get_if<qint64>(&column.before); held && *held != check.codigo)
                    return *held;
    }
    return 0;
}

// The subgroups flagged as sent among some codes, with their group.
const QString sentSubgroups = u"select codigo, grupo from subgrupo where sincronizado = 'S' and codigo in (%1)"_s;

/// Leaves out the losers of a shared category id: a subgroup whose category holds another sent
/// subgroup with the same combined id. The upload writes both and the later one stays, so
/// neither verifying nor repairing can bring the other in step.
void dropSharedIdLosers(RunContext &run, QList<CatalogueRowCheck> &checks)
{
    QList<qint64> others;
    for (const CatalogueRowCheck &check : std::as_const(checks))
        if (const qint64 other = otherSubgroupInShop(check))
            others << other;
    if (others.isEmpty())
        return;
    QHash<qint64, qint64> combinedOf;
    const ResultSet sent = selectForIds(run.cad.con, sentSubgroups, others);
    for (const QList<Value> &row : sent.rows) {
        const auto *codigo = std::get_if<qint64>(&row[0]);
        const auto *grupo = std::get_if<qint64>(&row[1]);
        if (codigo)
            combinedOf[*codigo] = (grupo ? QString::number(*grupo) : QString{}).append(QString::number(*codigo)).toLongLong();
    }
    checks.removeIf([&](const CatalogueRowCheck &check) {
        const qint64 other = otherSubgroupInShop(check);
        return other != 0 && combinedOf.value(other, -1) == check.shopId;
    });
}

} // namespace

QList<CatalogueRowCheck> compareGroups(RunContext &run, Query &page)
{
    CategoryTables t{run.cad.con_externo};
    QList<qint64> codigos;
    if (run.isOpenCart()) {
        CatalogueChunk chunk{{&t.description, &t.layout, &t.store, &t.category}};
        QList<std::pair<qint64, qint64>> paths;
        for (page.first(); !page.eof(); page.next()) {
            const Category c = groupCategory(page);
            chunk.addRow(page, c.id);
            planCategory(run, chunk, t, c, paths);
            codigos << c.grupo;
        }
        return checksOf(chunk, codigos);
    }
    CatalogueChunk chunk{{&t.description, &t.layout, &t.store}};
    for (page.first(); !page.eof(); page.next()) {
        const qint64 codigo = page.asInteger(u"codigo"_s);
        chunk.addRow(page, codigo);
        CategoryRows written = wordPressRows(codigo, page.asString(u"descricao"_s));
        written.description.keys << integer(u"linguagem"_s, wordPressLanguage);
        chunk.write(t.description, written.description);
        chunk.write(t.layout, written.layout);
        chunk.write(t.store, written.store);
        codigos << codigo;
    }
    return checksOf(chunk, codigos);
}

QList<CatalogueRowCheck> compareSubgroups(RunContext &run, Query &page)
{
    QList<qint64> codigos;
    if (run.isOpenCart()) {
        CategoryTables t{run.cad.con_externo};
        CatalogueChunk chunk{{&t.description, &t.layout, &t.store, &t.category}};
        QList<std::pair<qint64, qint64>> paths;
        for (page.first(); !page.eof(); page.next()) {
            Category c{};
            try {
                c = subgroupCategory(page);
            } catch (const ConversionError &) {
                continue;
            }
            chunk.addRow(page, c.id);
            planCategory(run, chunk, t, c, paths);
            codigos << c.subgrupo;
        }
        QList<CatalogueRowCheck> checks = checksOf(chunk, codigos);
        dropSharedIdLosers(run, checks);
        return checks;
    }
    BatchUpsert attributes{run.cad.con_externo, u"oc_attribute"_s, {{u"subgrupo"_s, u"attribute_id"_s}},
                           u"attribute_id"_s};
    CatalogueChunk chunk{{&attributes}};
    for (page.first(); !page.eof(); page.next()) {
        const qint64 codigo = page.asInteger(u"codigo"_s);
        chunk.addRow(page, codigo);
        chunk.write(attributes, attributeRow(page));
        codigos << codigo;
    }
    return checksOf(chunk, codigos);
}

} // namespace vitrana
