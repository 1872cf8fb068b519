/*
 * Uploads the brand and unit lists to the shop and compares them with it. Each send phase hands
 * runChunkedListPhase two ways of writing. One writes a single row through keyed upserts and
 * closes the shop link. The other plans a number of rows into a CatalogueChunk and sends them
 * together. compareBrands and compareUnits plan the same rows over a page and only compare them.
 * The row builders are shared, so every path writes the same columns and keys.
 */
#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/BatchUpsert.h"
#include "data/Cad.h"
#include "data/KeyedUpsert.h"
#include "data/SentFlag.h"
#include "sync/Assignments.h"
#include "sync/CatalogueChunk.h"
#include "sync/CatalogueCompare.h"
#include "sync/LanguageUpsert.h"
#include "sync/RunContext.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The language the unit target's own text selects.
constexpr int unitLookupLanguage = 2;

// The ERP code serves as key and shop id alike: code 15 becomes manufacturer 15 with sort order 0.
RowWrite manufacturerRow(const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    // image is left alone: the shop may have set one.
    return {.keys = {integer(u"marca"_s, codigo)},
            .columns = {integer(u"manufacturer_id"_s, codigo), integer(u"marca"_s, codigo),
                        text(u"name"_s, list.asString(u"descricao"_s)), integer(u"sort_order"_s, 0)},
            .insertOnly = {}};
}

// Every brand is linked to store 0 only.
RowWrite manufacturerStoreRow(const Query &list)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    return {.keys = {integer(u"marca"_s, codigo)},
            .columns = {integer(u"manufacturer_id"_s, codigo), integer(u"store_id"_s, 0)},
            .insertOnly = {}};
}

// In OpenCart mode the configured language is used, otherwise 2. For example, a configured
// language of 3 gives 3 in OpenCart mode and 2 in the other mode.
int unitLanguage(const RunContext &run)
{
    return run.isOpenCart() ? run.settings.linguagem : 2;
}

RowWrite unitRow(const Query &list, int language)
{
    const qint64 codigo = list.asInteger(u"codigo"_s);
    const QString descricao = list.asString(u"descricao"_s);
    // The unit column takes the first four characters of the description, so "Quilograma" becomes
    // "Quil".
    return {.keys = {integer(u"unidade"_s, codigo)},
            .columns = {integer(u"weight_class_id"_s, codigo), text(u"title"_s, descricao),
                        text(u"unit"_s, descricao.left(4)), integer(u"language_id"_s, language),
                        integer(u"unidade"_s, codigo)},
            .insertOnly = {}};
}

} // namespace

void sendBrands(RunContext &run)
{
    Cad &cad = run.cad;
    Query &list = cad.qmarca;
    // The key marca is matched against the shop column manufacturer_id, which is also the column
    // the chunk's read uses.
    BatchUpsert manufacturers{cad.con_externo, u"oc_manufacturer"_s, {{u"marca"_s, u"manufacturer_id"_s}},
                              u"manufacturer_id"_s};
    BatchUpsert stores{cad.con_externo, u"oc_manufacturer_to_store"_s, {{u"marca"_s, u"manufacturer_id"_s}},
                       u"manufacturer_id"_s};
    run.runChunkedListPhase(
        list,
        {
            .message = u"Enviando marcas..."_s,
            .label = u"MARCA"_s,
            .assignParams = {},
            .perRow =
                [&] {
                    // The manufacturer is written before its store link, and the row is flagged
                    // only after both shop writes. A failure in either write therefore leaves the
                    // row unflagged.
                    keyedUpsert(cad.marca_externo, manufacturerRow(list));
                    closeShopLink(cad); // the manufacturer is written; its store link goes on a fresh link
                    keyedUpsert(cad.marcavinculo, manufacturerStoreRow(list));
                    closeShopLink(cad); // the row's shop writes are done
                    marcaSent().markRow(cad.Qaux, list);
                },
            .progress = true,
            .listBeforeMessage = !run.isOpenCart(),
        },
        [&](int rows) {
            // A fresh chunk is built for each call, so no ids, writes or flags carry over from the
            // previous chunk.
            CatalogueChunk chunk{{&manufacturers, &stores}};
            // The callback moves the list forward itself, one row per planned row, starting from
            // the list's current row.
            for (int i = 0; i < rows; ++i, list.next()) {
                chunk.addRow(list, list.asInteger(u"codigo"_s));
                chunk.write(manufacturers, manufacturerRow(list));
                chunk.write(stores, manufacturerStoreRow(list));
            }
            // The rows are flagged as sent through marcaSent only after the chunk's shop writes.
            chunk.send(run, marcaSent());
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
    // Found by the language written, as the row-by-row target finds it.
    BatchUpsert descriptions{cad.con_externo,
                             u"oc_weight_class_description"_s,
                             {{u"unidade"_s, u"weight_class_id"_s}, {u"linguagem"_s, u"language_id"_s}},
                             u"weight_class_id"_s};
    run.runChunkedListPhase(
        list,
        {
            .message = u"Enviando unidades..."_s,
            .label = u"UNIDADE"_s,
            .assignParams = {},
            .perRow =
                [&] {
                    // The language is read again for each row, because the settings can change
                    // while the run yields between rows.
                    const int language = unitLanguage(run);
                    target.write(unitRow(list, language), language);
                    closeShopLink(cad); // the row's shop write is done
                    unidadeSent().markRow(cad.Qaux, list);
                },
            .progress = true,
            .listBeforeMessage = false,
        },
        [&](int rows) {
            // The settings can change only while the run yields, which it does between chunks.
            const int language = unitLanguage(run);
            CatalogueChunk chunk{{&descriptions}};
            for (int i = 0; i < rows; ++i, list.next()) {
                chunk.addRow(list, list.asInteger(u"codigo"_s));
                RowWrite row = unitRow(list, language);
                // Adding linguagem to the keys makes the batch read match the language written.
                // With language 3, the row is found by unidade equal to the code and linguagem
                // equal to 3.
                row.keys << integer(u"linguagem"_s, language);
                chunk.write(descriptions, row);
            }
            chunk.send(run, unidadeSent());
        });
}

namespace {

/// The checks of a chunk planned row by row by @p plan, which adds the list's current row.
QList<CatalogueRowCheck> compareChunk(Query &page, CatalogueChunk &chunk, const std::function<void()> &plan)
{
    // The page is walked from its first row. plan adds exactly one chunk row per page row, so
    // check i and chunk row i stay aligned.
    QList<CatalogueRowCheck> checks;
    for (page.first(); !page.eof(); page.next()) {
        plan();
        const qint64 codigo = page.asInteger(u"codigo"_s);
        // Brands and units use the ERP code as their shop id, so shopId repeats the code.
        checks << CatalogueRowCheck{.codigo = codigo, .shopId = codigo, .hidden = false, .changes = {}};
    }
    const QList<QList<RowChange>> changes = chunk.compare();
    // compare returns one list of changes per added row, in list order. That is what allows the
    // changes to be paired with the checks by index.
    for (qsizetype i = 0; i < checks.size(); ++i)
        checks[i].changes = changes[i];
    return checks;
}

} // namespace

QList<CatalogueRowCheck> compareBrands(RunContext &run, Query &page)
{
    BatchUpsert manufacturers{run.cad.con_externo, u"oc_manufacturer"_s, {{u"marca"_s, u"manufacturer_id"_s}},
                              u"manufacturer_id"_s};
    BatchUpsert stores{run.cad.con_externo, u"oc_manufacturer_to_store"_s, {{u"marca"_s, u"manufacturer_id"_s}},
                       u"manufacturer_id"_s};
    CatalogueChunk chunk{{&manufacturers, &stores}};
    return compareChunk(page, chunk, [&] {
        chunk.addRow(page, page.asInteger(u"codigo"_s));
        chunk.write(manufacturers, manufacturerRow(page));
        chunk.write(stores, manufacturerStoreRow(page));
    });
}

QList<CatalogueRowCheck> compareUnits(RunContext &run, Query &page)
{
    BatchUpsert descriptions{run.cad.con_externo,
                             u"oc_weight_class_description"_s,
                             {{u"unidade"_s, u"weight_class_id"_s}, {u"linguagem"_s, u"language_id"_s}},
                             u"weight_class_id"_s};
    // The language is read once for the whole page, since comparing writes nothing and does not
    // yield.
    const int language = unitLanguage(run);
    CatalogueChunk chunk{{&descriptions}};
    return compareChunk(page, chunk, [&] {
        chunk.addRow(page, page.asInteger(u"codigo"_s));
        RowWrite row = unitRow(page, language);
        row.keys << integer(u"linguagem"_s, language);
        chunk.write(descriptions, row);
    });
}

} // namespace vitrana
