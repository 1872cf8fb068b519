// The row-by-row writer: a catalogue row's shop writes one by one, each with its own lookup, then its flags.
// Writes the shop server (con_externo), closing its link where a write says, and flags on the ERP server (con).
#include "sync/catalogue/RowByRowWriter.h"

#include "data/Cad.h"
#include "data/Query.h"
#include "data/SentFlag.h"
#include "sync/catalogue/LanguageUpsert.h"
#include "sync/run/RunContext.h"
#include "sync/servers/RunLocks.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

const QString deletePath = u"delete from oc_category_path where category_id = :category_id and path_id = :path_id"_s;
const QString insertPath =
    u"insert into oc_category_path (category_id, path_id, level) values (:category_id, :path_id, :level)"_s;

/// The key that names the language of a by-language table's write.
const QString languageKey = u"linguagem"_s;

/// Closes the shop link after a group of shop writes, and with it every shop query those writes
/// left open; the next shop query opens the link again. Row by row, the upload phases close it at
/// fixed points of each row, and those points are part of their behaviour: no shop link is held
/// while the run yields to the window between rows. The price is one reconnect per closing, which
/// sync_bench counts. The chunked upload keeps the link, and the statements prepared on it, from
/// chunk to chunk and phase to phase; the run closes it at its end. While @p run holds its lock on
/// the shop link, which would go with the link, only the queries are closed.
void closeShopLink(RunContext &run)
{
    Connection &shop = run.cad.con_externo;
    if (run.locks && run.locks->heldOn(shop))
        shop.closeQueries();
    else
        shop.close();
}

} // namespace

RowByRowWriter::RowByRowWriter(RunContext &run)
    : m_run{run}
{}

RowByRowWriter::~RowByRowWriter() = default;

void RowByRowWriter::write(const RowPlan &plan)
{
    if (plan.hiddenProduct)
        m_run.counts.hiddenProduct();
    if (plan.startsOnFreshLink)
        closeShopLink(m_run);
    for (const ShopWrite &w : plan.writes)
        if (write(w) && w.closesLinkAfter)
            closeShopLink(m_run);
    if (plan.failure)
        std::rethrow_exception(plan.failure);
    for (const FlagWrite &f : plan.flags)
        f.flag->mark(m_run.cad.Qaux, f.keys, f.version);
}

bool RowByRowWriter::write(const ShopWrite &write)
{
    switch (write.kind) {
    case ShopWrite::Kind::Upsert:
        return upsert(*write.table, write.row);
    case ShopWrite::Kind::UpdateOnly:
        return updateOnly(*write.table, write.row);
    case ShopWrite::Kind::Paths:
        writePaths(write.path);
        return true;
    case ShopWrite::Kind::ReadPaths:
        readPaths(write.path.category);
        return true;
    }
    return false;
}

bool RowByRowWriter::upsert(const ShopTable &table, const RowWrite &row)
{
    Query &target = m_run.cad.*table.rowTarget;
    if (!table.byLanguage) {
        keyedUpsert(target, row);
        return true;
    }
    std::unique_ptr<LanguageUpsert> &byLanguage = m_byLanguage[&table];
    if (!byLanguage)
        byLanguage = std::make_unique<LanguageUpsert>(target, table.byLanguage->sql, table.byLanguage->fixedLanguage);
    RowWrite fixedKeys = row;
    qint64 language = 0;
    fixedKeys.keys.removeIf([&](const Assignment &key) {
        if (key.name != languageKey)
            return false;
        language = std::get<qint64>(key.value);
        return true;
    });
    byLanguage->write(fixedKeys, static_cast<int>(language));
    return true;
}

bool RowByRowWriter::updateOnly(const ShopTable &table, const RowWrite &row)
{
    Query &target = m_run.cad.*table.rowTarget;
    target.close();
    for (const Assignment &key : row.keys)
        target.setParam(key.name, key.value);
    target.open();
    if (target.isEmpty())
        return false;
    target.edit();
    for (const Assignment &column : row.columns)
        target.setValue(column.name, column.value);
    target.post();
    return true;
}

void RowByRowWriter::writePaths(const CategoryPath &path)
{
    readPaths(path.category);
    Query &paths = m_run.cad.grupo_path;
    QList<PathRow> rows;
    for (paths.first(); !paths.eof(); paths.next())
        rows << PathRow{.pathId = paths.asInteger(u"path_id"_s), .level = paths.asInteger(u"level"_s)};
    paths.close();
    const PathChange change = pathChange(rows, path);

    Query &q = m_run.cad.qauxext;
    q.close();
    q.setSql(deletePath);
    for (const qint64 pathId : change.deleted) {
        q.setParamInt(u"category_id"_s, path.category);
        q.setParamInt(u"path_id"_s, pathId);
        q.execute();
    }
    q.setSql(insertPath);
    for (const PathRow &row : change.inserted) {
        q.setParamInt(u"category_id"_s, path.category);
        q.setParamInt(u"path_id"_s, row.pathId);
        q.setParamInt(u"level"_s, row.level);
        q.execute();
    }
}

void RowByRowWriter::readPaths(qint64 category)
{
    Query &paths = m_run.cad.grupo_path;
    paths.close();
    paths.setParamInt(u"grupo"_s, category);
    paths.open();
}

} // namespace vitrana
