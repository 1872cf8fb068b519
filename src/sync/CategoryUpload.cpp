#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/KeyedUpsert.h"
#include "sync/Assignments.h"
#include "sync/Clock.h"
#include "sync/CombinedId.h"
#include "sync/LanguageUpsert.h"
#include "sync/RunContext.h"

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
    qint64 parent;   ///< parent category id
    qint64 pathId;
    qint64 level;
};

void writeCategory(RunContext &run, LanguageUpsert &descriptions, const Category &c)
{
    Cad &cad = run.cad;
    const int language = run.settings.linguagem;
    const QList<Assignment> key{integer(u"grupo"_s, c.id)};
    descriptions.write({.keys = key,
                        .columns = {integer(u"category_id"_s, c.id), integer(u"language_id"_s, language),
                                    text(u"name"_s, c.text), text(u"description"_s, c.text),
                                    text(u"meta_title"_s, c.text), text(u"meta_description"_s, c.text),
                                    text(u"meta_keyword"_s, c.text), integer(u"grupo"_s, c.grupo),
                                    integer(u"subgrupo"_s, c.subgrupo)},
                        .insertOnly = {}},
                       language);
    closeShopLink(cad); // the description is written; the links and the category row follow

    keyedUpsert(cad.grupo_layout, {.keys = key,
                                   .columns = {integer(u"category_id"_s, c.id), integer(u"store_id"_s, 0),
                                               integer(u"layout_id"_s, 3)},
                                   .insertOnly = {}});
    keyedUpsert(cad.grupo_store,
                {.keys = key, .columns = {integer(u"category_id"_s, c.id), integer(u"store_id"_s, 0)}, .insertOnly = {}});
    keyedUpsert(cad.grupo_path, {.keys = key,
                                 .columns = {integer(u"category_id"_s, c.id), integer(u"path_id"_s, c.pathId),
                                             integer(u"level"_s, c.level)},
                                 .insertOnly = {}});
    // Both dates tell when the category was last sent; image is the shop's.
    const QDateTime now = run.clock.now();
    keyedUpsert(cad.grupovinculo, {.keys = key,
                                   .columns = {integer(u"category_id"_s, c.id), integer(u"parent_id"_s, c.parent),
                                               integer(u"top"_s, 1), integer(u"column"_s, 1),
                                               integer(u"sort_order"_s, 1), integer(u"status"_s, 1),
                                               dateTime(u"date_added"_s, now), dateTime(u"date_modified"_s, now)},
                                   .insertOnly = {}});
    closeShopLink(cad); // the category's shop writes are done
}

void sendGroupToWordPress(RunContext &run, LanguageUpsert &descriptions, qint64 codigo, const QString &descricao)
{
    Cad &cad = run.cad;
    const QList<Assignment> key{integer(u"grupo"_s, codigo)};
    descriptions.write({.keys = key,
                        .columns = {integer(u"category_id"_s, codigo), integer(u"grupo"_s, codigo),
                                    integer(u"subgrupo"_s, 0), text(u"name"_s, descricao),
                                    text(u"meta_title"_s, descricao), integer(u"language_id"_s, wordPressLanguage)},
                        .insertOnly = {}},
                       wordPressLanguage);
    keyedUpsert(cad.grupo_layout, {.keys = key,
                                   .columns = {integer(u"category_id"_s, codigo), integer(u"store_id"_s, 0),
                                               integer(u"layout_id"_s, 1)},
                                   .insertOnly = {}});
    keyedUpsert(cad.grupo_store, {.keys = key,
                                  .columns = {integer(u"category_id"_s, codigo), integer(u"store_id"_s, 0)},
                                  .insertOnly = {}});
    // Opened only: the path rows of a WordPress shop are left alone, but the table must be readable.
    cad.grupo_path.close();
    cad.grupo_path.setParamInt(u"grupo"_s, codigo);
    cad.grupo_path.open();
    closeShopLink(cad); // the group's shop writes are done
}

} // namespace

void sendGroups(RunContext &run)
{
    Query &list = run.cad.qgrupo;
    LanguageUpsert descriptions = descriptionTarget(run.cad);
    run.runListPhase(list, {
        .message = u"Enviando grupos..."_s,
        .label = u"GRUPO"_s,
        .assignParams = {},
        .perRow =
            [&] {
                const qint64 codigo = list.asInteger(u"codigo"_s);
                const QString descricao = list.asString(u"descricao"_s);
                if (run.isOpenCart()) {
                    writeCategory(run, descriptions,
                                  {.id = codigo,
                                   .text = descricao,
                                   .grupo = codigo,
                                   .subgrupo = 0,
                                   .parent = 0,
                                   .pathId = codigo,
                                   .level = list.rowCount()});
                } else {
                    sendGroupToWordPress(run, descriptions, codigo, descricao);
                }
                markSent(list);
            },
        .progress = true,
        .listBeforeMessage = false,
    });
}

void sendSubgroups(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qsubgrupo;
    LanguageUpsert descriptions = descriptionTarget(cad);
    run.runListPhase(list, {
        .message = u"Enviando subgrupos..."_s,
        .label = u"SUB GRUPO"_s,
        .assignParams = {},
        .perRow =
            [&] {
                const qint64 codigo = list.asInteger(u"codigo"_s);
                const qint64 grupo = list.asInteger(u"grupo"_s);
                if (run.isOpenCart()) {
                    // Before any write: an id that does not fit leaves nothing behind for this row.
                    const int id = combinedId(list, u"grupo"_s, u"codigo"_s);
                    writeCategory(run, descriptions,
                                  {.id = id,
                                   .text = list.asString(u"descricao"_s),
                                   .grupo = grupo,
                                   .subgrupo = codigo,
                                   .parent = grupo,
                                   .pathId = codigo,
                                   .level = list.rowCount()});
                } else {
                    // Before as well: the attribute is looked up on a fresh link, whatever the
                    // group phase or an earlier row left open.
                    closeShopLink(cad);
                    keyedUpsert(cad.qvinculoexterno,
                                {.keys = {integer(u"subgrupo"_s, codigo)},
                                 .columns = {integer(u"attribute_id"_s, codigo), integer(u"attribute_group_id"_s, grupo),
                                             integer(u"sort_order"_s, list.asInteger(u"ordenacao"_s)),
                                             integer(u"subgrupo"_s, codigo)},
                                 .insertOnly = {}});
                    closeShopLink(cad); // the attribute is written
                }
                markSent(list);
            },
        .progress = true,
        .listBeforeMessage = false,
    });
}

} // namespace vitrana
