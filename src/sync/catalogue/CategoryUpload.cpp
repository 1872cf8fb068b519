// The group and subgroup upload: groups and subgroups to shop categories (OpenCart) or their WordPress rows.
// Reads the ERP server (con) and writes the shop server (con_externo), through the catalogue frame.
#include "sync/catalogue/CataloguePhases.h"

#include "config/Settings.h"
#include "data/KeyedUpsert.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/catalogue/CatalogueFrame.h"
#include "sync/catalogue/CataloguePlan.h"
#include "sync/catalogue/CombinedId.h"
#include "sync/run/Clock.h"
#include "sync/run/RunContext.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// A category table, its rows found by the category id and @p more keys.
ShopTable categoryTable(const QString &name, Query Cad::*rowTarget, QList<KeyColumn> more = {},
                        std::optional<ShopTable::ByLanguage> byLanguage = {})
{
    return {.name = name,
            .keys = QList<KeyColumn>{{u"grupo"_s, u"category_id"_s}} + more,
            .lookup = u"category_id"_s,
            .rowTarget = rowTarget,
            .byLanguage = std::move(byLanguage)};
}

const ShopTable categoryDescriptions =
    categoryTable(u"oc_category_description"_s, &Cad::grupo_subgrupo_externo, {{u"linguagem"_s, u"language_id"_s}},
                  ShopTable::ByLanguage{.sql = u"select * from oc_category_description\n"
                                               "where category_id = :grupo and language_id = :linguagem"_s,
                                        .fixedLanguage = 1});
const ShopTable categoryLayouts = categoryTable(u"oc_category_to_layout"_s, &Cad::grupo_layout);
const ShopTable categoryStores = categoryTable(u"oc_category_to_store"_s, &Cad::grupo_store);
const ShopTable categories = categoryTable(u"oc_category"_s, &Cad::grupovinculo);
const ShopTable attributes{.name = u"oc_attribute"_s,
                           .keys = {{u"subgrupo"_s, u"attribute_id"_s}},
                           .lookup = u"attribute_id"_s,
                           .rowTarget = &Cad::qvinculoexterno};

/// One OpenCart category as the group and subgroup phases write it.
struct Category
{
    qint64 id;       ///< shop category id
    QString text;    ///< name and every description text
    qint64 grupo;    ///< ERP group code
    qint64 subgrupo; ///< ERP subgroup code, 0 for a group
    qint64 parent;   ///< parent category id, 0 for a top category
};

/// The keys of a category's rows in the tables other than its description.
QList<Assignment> categoryKey(qint64 id)
{
    return {integer(u"grupo"_s, id)};
}

/// The description of category @p id in @p language, found by both.
QList<Assignment> descriptionKeys(qint64 id, int language)
{
    return {integer(u"grupo"_s, id), integer(u"linguagem"_s, language)};
}

/// An OpenCart category: its description (on a link of its own), layout and store links, path
/// rows and category row.
RowPlan openCartPlan(const RunContext &run, const Category &c, const SentFlag &flag, const Query &list)
{
    const int language = run.settings.linguagem;
    // Both dates tell when the category was last sent; image is the shop's.
    const QDateTime now = run.clock.now();
    return {.id = c.id,
            .writes = {{.table = &categoryDescriptions,
                        .row = {.keys = descriptionKeys(c.id, language),
                                .columns = {integer(u"category_id"_s, c.id), integer(u"language_id"_s, language),
                                            text(u"name"_s, c.text), text(u"description"_s, c.text),
                                            text(u"meta_title"_s, c.text), text(u"meta_description"_s, c.text),
                                            text(u"meta_keyword"_s, c.text), integer(u"grupo"_s, c.grupo),
                                            integer(u"subgrupo"_s, c.subgrupo)}},
                        .closesLinkAfter = true},
                       {.table = &categoryLayouts,
                        .row = {.keys = categoryKey(c.id),
                                .columns = {integer(u"category_id"_s, c.id), integer(u"store_id"_s, 0),
                                            integer(u"layout_id"_s, 3)}}},
                       {.table = &categoryStores,
                        .row = {.keys = categoryKey(c.id),
                                .columns = {integer(u"category_id"_s, c.id), integer(u"store_id"_s, 0)}}},
                       {.kind = ShopWrite::Kind::Paths, .path = {.category = c.id, .parent = c.parent}},
                       {.table = &categories,
                        .row = {.keys = categoryKey(c.id),
                                .columns = {integer(u"category_id"_s, c.id), integer(u"parent_id"_s, c.parent),
                                            integer(u"top"_s, 1), integer(u"column"_s, 1), integer(u"sort_order"_s, 1),
                                            integer(u"status"_s, 1), dateTime(u"date_added"_s, now),
                                            dateTime(u"date_modified"_s, now)}},
                        .closesLinkAfter = true}},
            .flags = {rowFlag(flag, list)}};
}

/// A WordPress group: description, layout and store rows; no category row. The path rows are
/// left alone, but the table must be readable.
RowPlan wordPressGroupPlan(const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    const QString descricao = list.asString(u"descricao"_s);
    return {.id = codigo,
            .writes = {{.table = &categoryDescriptions,
                        .row = {.keys = descriptionKeys(codigo, wordPressLanguage),
                                .columns = {integer(u"category_id"_s, codigo), integer(u"grupo"_s, codigo),
                                            integer(u"subgrupo"_s, 0), text(u"name"_s, descricao),
                                            text(u"meta_title"_s, descricao),
                                            integer(u"language_id"_s, wordPressLanguage)}}},
                       {.table = &categoryLayouts,
                        .row = {.keys = categoryKey(codigo),
                                .columns = {integer(u"category_id"_s, codigo), integer(u"store_id"_s, 0),
                                            integer(u"layout_id"_s, 1)}}},
                       {.table = &categoryStores,
                        .row = {.keys = categoryKey(codigo),
                                .columns = {integer(u"category_id"_s, codigo), integer(u"store_id"_s, 0)}}},
                       {.kind = ShopWrite::Kind::ReadPaths, .path = {.category = codigo}, .closesLinkAfter = true}},
            .flags = {rowFlag(grupoSent(), list)}};
}

/// A WordPress subgroup: an attribute, looked up on a fresh link whatever the group phase or an
/// earlier row left open.
RowPlan attributePlan(const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    return {.id = codigo,
            .writes = {{.table = &attributes,
                        .row = {.keys = {integer(u"subgrupo"_s, codigo)},
                                .columns = {integer(u"attribute_id"_s, codigo),
                                            integer(u"attribute_group_id"_s, list.asInteger(u"grupo"_s)),
                                            integer(u"sort_order"_s, list.asInteger(u"ordenacao"_s)),
                                            integer(u"subgrupo"_s, codigo)}},
                        .closesLinkAfter = true}},
            .flags = {rowFlag(subgrupoSent(), list)},
            .startsOnFreshLink = true};
}

} // namespace

RowPlan planGroup(const RunContext &run, const Query &list)
{
    if (!run.isOpenCart())
        return wordPressGroupPlan(list);
    const qint64 codigo = list.asInteger(u"codigo"_s);
    return openCartPlan(
        run, {.id = codigo, .text = list.asString(u"descricao"_s), .grupo = codigo, .subgrupo = 0, .parent = 0},
        grupoSent(), list);
}

RowPlan planSubgroup(const RunContext &run, const Query &list)
{
    if (!run.isOpenCart())
        return attributePlan(list);
    // The combined id is formed first: one that does not fit fails before the subgroup writes
    // anything.
    const qint64 grupo = list.asInteger(u"grupo"_s);
    return openCartPlan(run,
                        {.id = combinedId(list, u"grupo"_s, u"codigo"_s),
                         .text = list.asString(u"descricao"_s),
                         .grupo = grupo,
                         .subgrupo = list.asInteger(u"codigo"_s),
                         .parent = grupo},
                        subgrupoSent(), list);
}

void sendGroups(RunContext &run)
{
    runCataloguePhase(run, {.message = u"Enviando grupos..."_s,
                            .label = u"GRUPO"_s,
                            .list = &run.cad.qgrupo,
                            .plan = planGroup});
}

void sendSubgroups(RunContext &run)
{
    runCataloguePhase(run, {.message = u"Enviando subgrupos..."_s,
                            .label = u"SUB GRUPO"_s,
                            .list = &run.cad.qsubgrupo,
                            .plan = planSubgroup});
}

} // namespace vitrana
