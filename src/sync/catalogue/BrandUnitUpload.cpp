// The brand and unit upload: ERP brands to shop manufacturers, ERP units to shop weight classes.
// Reads the ERP server (con) and writes the shop server (con_externo), through the catalogue frame.
#include "sync/catalogue/CataloguePhases.h"

#include "config/Settings.h"
#include "data/KeyedUpsert.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/catalogue/CatalogueFrame.h"
#include "sync/catalogue/CataloguePlan.h"
#include "sync/run/RunContext.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Manufacturers are found by the write's key parameter `marca`, matched against `manufacturer_id`.
// A chunk reads them by `manufacturer_id`, which holds the ERP brand code. Row by row, they are
// written through `Cad::marca_externo`.
const ShopTable manufacturers{.name = u"oc_manufacturer"_s,
                              .keys = {{u"marca"_s, u"manufacturer_id"_s}},
                              .lookup = u"manufacturer_id"_s,
                              .rowTarget = &Cad::marca_externo};
// The store link uses the same key as the manufacturer. A write finds the brand's existing link by
// `manufacturer_id`, so a repeated upload updates that link rather than adding another.
const ShopTable manufacturerStores{.name = u"oc_manufacturer_to_store"_s,
                                   .keys = {{u"marca"_s, u"manufacturer_id"_s}},
                                   .lookup = u"manufacturer_id"_s,
                                   .rowTarget = &Cad::marcavinculo};
// A unit has one description per language, so both the unit code and the language are keys. Row by
// row, the row is found through `byLanguage`'s select, with `linguagem` bound from the write's
// key.
const ShopTable
    unitDescriptions{.name = u"oc_weight_class_description"_s,
                     .keys = {{u"unidade"_s, u"weight_class_id"_s}, {u"linguagem"_s, u"language_id"_s}},
                     .lookup = u"weight_class_id"_s,
                     .rowTarget = &Cad::unidadeexterno,
                     .byLanguage = ShopTable::ByLanguage{.sql = u"select * from oc_weight_class_description\n"
                                                                "where weight_class_id = :unidade\n"
                                                                " and language_id = :linguagem"_s,
                                                         .fixedLanguage = 2}};

/// The language units are written in: WordPress shops take them in their own language.
int unitLanguage(const RunContext &run)
{
    // OpenCart shops take the language from the settings (`linguagem`); every other shop uses
    // `wordPressLanguage`, which is 2. For example, an OpenCart run with `linguagem` 1 writes
    // `language_id` 1.
    return run.isOpenCart() ? run.settings.linguagem : wordPressLanguage;
}

} // namespace

// The run is not read. The plan holds two writes in this order, the manufacturer and then its
// store link. Row by row, the shop link closes after each write. One ERP flag is set from the
// row's `versao`.
RowPlan planBrand(const RunContext &, const Query &list)
{
    // The ERP code becomes the shop's `manufacturer_id` and the plan id, so a chunk reads the shop
    // rows by the same number it writes.
    const qint64 codigo = list.asInteger(u"codigo"_s);
    // Both writes find their rows by this single key.
    const QList<Assignment> key{integer(u"marca"_s, codigo)};
    // image is left alone: the shop may have set one. The store link goes on a fresh link.
    return {.id = codigo,
            .writes =
                {{.table = &manufacturers,
                  .row = {.keys = key,
                          .columns = {integer(u"manufacturer_id"_s, codigo), integer(u"marca"_s, codigo),
                                      text(u"name"_s, list.asString(u"descricao"_s)), integer(u"sort_order"_s, 0)}},
                  .closesLinkAfter = true},
                 {.table = &manufacturerStores,
                  .row = {.keys = key, .columns = {integer(u"manufacturer_id"_s, codigo), integer(u"store_id"_s, 0)}},
                  .closesLinkAfter = true}},
            .flags = {rowFlag(marcaSent(), list)}};
}

// Each unit gives one write: its description in the run's language, keyed by unit and language.
RowPlan planUnit(const RunContext &run, const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    // `unit` takes the first four characters of the description; "Quilograma" gives "Quil". A
    // description shorter than four characters is kept whole.
    const QString descricao = list.asString(u"descricao"_s);
    // The language is read once and used as both key and column. A run in another language
    // therefore finds no row and adds a second description instead of changing this one.
    const int language = unitLanguage(run);
    return {.id = codigo,
            .writes = {{.table = &unitDescriptions,
                        .row = {.keys = {integer(u"unidade"_s, codigo), integer(u"linguagem"_s, language)},
                                .columns = {integer(u"weight_class_id"_s, codigo), text(u"title"_s, descricao),
                                            text(u"unit"_s, descricao.left(4)), integer(u"language_id"_s, language),
                                            integer(u"unidade"_s, codigo)}},
                        .closesLinkAfter = true}},
            .flags = {rowFlag(unidadeSent(), list)}};
}

void sendBrands(RunContext &run)
{
    // The list is opened before the start message only when the shop is not OpenCart.
    runCataloguePhase(run, {.message = u"Enviando marcas..."_s,
                            .label = u"MARCA"_s,
                            .list = &run.cad.qmarca,
                            .listBeforeMessage = !run.isOpenCart(),
                            .plan = planBrand});
}

void sendUnits(RunContext &run)
{
    // Units keep the defaults: no parameters to assign, and the start message is shown before the
    // list is opened.
    runCataloguePhase(run, {.message = u"Enviando unidades..."_s,
                            .label = u"UNIDADE"_s,
                            .list = &run.cad.qunidade,
                            .plan = planUnit});
}

} // namespace vitrana
