#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/KeyedUpsert.h"
#include "sync/Assignments.h"
#include "sync/LanguageUpsert.h"
#include "sync/RunContext.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The language the unit target's own text selects.
constexpr int unitLookupLanguage = 2;

} // namespace

void sendBrands(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qmarca;
    run.runListPhase(list, {
        .message = u"Enviando marcas..."_s,
        .label = u"MARCA"_s,
        .assignParams = {},
        .perRow =
            [&] {
                const qint64 codigo = list.asInteger(u"codigo"_s);
                // image is left alone: the shop may have set one.
                keyedUpsert(cad.marca_externo, {.keys = {integer(u"marca"_s, codigo)},
                                                .columns = {integer(u"manufacturer_id"_s, codigo),
                                                            integer(u"marca"_s, codigo),
                                                            text(u"name"_s, list.asString(u"descricao"_s)),
                                                            integer(u"sort_order"_s, 0)},
                                                .insertOnly = {}});
                closeShopLink(cad); // the manufacturer is written; its store link goes on a fresh link
                keyedUpsert(cad.marcavinculo, {.keys = {integer(u"marca"_s, codigo)},
                                               .columns = {integer(u"manufacturer_id"_s, codigo),
                                                           integer(u"store_id"_s, 0)},
                                               .insertOnly = {}});
                closeShopLink(cad); // the row's shop writes are done
                markSent(list);
            },
        .progress = true,
        .listBeforeMessage = !run.isOpenCart(),
    });
}

void sendUnits(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qunidade;
    LanguageUpsert target{cad.unidadeexterno,
                          u"select * from oc_weight_class_description\n"
                          "where weight_class_id = :unidade\n"
                          " and language_id = :linguagem"_s,
                          unitLookupLanguage};
    run.runListPhase(list, {
        .message = u"Enviando unidades..."_s,
        .label = u"UNIDADE"_s,
        .assignParams = {},
        .perRow =
            [&] {
                const qint64 codigo = list.asInteger(u"codigo"_s);
                const QString descricao = list.asString(u"descricao"_s);
                const int language = run.isOpenCart() ? run.settings.linguagem : 2;
                target.write({.keys = {integer(u"unidade"_s, codigo)},
                              .columns = {integer(u"weight_class_id"_s, codigo), text(u"title"_s, descricao),
                                          text(u"unit"_s, descricao.left(4)), integer(u"language_id"_s, language),
                                          integer(u"unidade"_s, codigo)},
                              .insertOnly = {}},
                             language);
                closeShopLink(cad); // the row's shop write is done
                markSent(list);
            },
        .progress = true,
        .listBeforeMessage = false,
    });
}

} // namespace vitrana
