#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/BatchUpsert.h"
#include "data/Cad.h"
#include "data/Connection.h"
#include "data/KeyedUpsert.h"
#include "data/SentFlag.h"
#include "sync/Assignments.h"
#include "sync/CatalogueChunk.h"
#include "sync/CatalogueCompare.h"
#include "sync/Clock.h"
#include "sync/CombinedId.h"
#include "sync/RunContext.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The language WordPress mode writes product descriptions in.
constexpr int wordPressLanguage = 2;
/// Stock status ids of the shop.
constexpr int inStock = 7;
constexpr int outOfStock = 5;

QString placeholderImage()
{
    return u"catalog/Favicon.png"_s;
}

/// descricao, else observacao, else nome; blanks count as text.
QString descriptionText(const Query &p)
{
    const QString descricao = p.asString(u"descricao"_s);
    if (!descricao.isEmpty())
        return descricao;
    const QString observacao = p.asString(u"observacao"_s);
    if (!observacao.isEmpty())
        return observacao;
    return p.asString(u"nome"_s);
}

/// The larger of stock and shop minimum, each rounded half to even as integer reads are.
qint64 stockQuantity(const Query &p)
{
    return std::max(p.asInteger(u"estoque"_s), p.asInteger(u"qtde_minima_ecomerce"_s));
}

qint64 stockStatus(const Query &p)
{
    return p.asFloat(u"estoque"_s) <= 0 ? outOfStock : inStock;
}

RowWrite descriptionRow(const Query &p, qint64 language, const QString &description, const QString &metaDescription)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    const QString nome = p.asString(u"nome"_s);
    return {.keys = {integer(u"produto"_s, codigo), integer(u"linguagem"_s, language)},
            .columns = {integer(u"language_id"_s, language), integer(u"product_id"_s, codigo),
                        integer(u"produto"_s, codigo), text(u"name"_s, nome), text(u"tag"_s, nome),
                        text(u"description"_s, description), text(u"meta_title"_s, nome),
                        text(u"meta_description"_s, metaDescription), text(u"meta_keyword"_s, nome)},
            .insertOnly = {}};
}

/// The catalogue row columns both modes write alike.
QList<Assignment> catalogueColumns(RunContext &run, const Query &p)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    return {integer(u"product_id"_s, codigo),
            text(u"sku"_s, QString::number(codigo)),
            text(u"upc"_s, p.asString(u"cod_barra"_s)),
            text(u"ean"_s, p.asString(u"cod_gtin_ean"_s)),
            text(u"jan"_s, u"0"_s),
            text(u"isbn"_s, u"0"_s),
            text(u"mpn"_s, u"0"_s),
            text(u"location"_s, run.cad.qparametros.asString(u"cidade"_s)),
            integer(u"quantity"_s, stockQuantity(p)),
            integer(u"stock_status_id"_s, stockStatus(p)),
            integer(u"manufacturer_id"_s, p.asInteger(u"marca"_s)),
            integer(u"shipping"_s, 1),
            number(u"price"_s, p.asFloat(u"preco"_s)),
            integer(u"points"_s, 0),
            integer(u"tax_class_id"_s, 0),
            date(u"date_available"_s, run.clock.now().date()),
            number(u"weight"_s, p.asFloat(u"peso_bruto"_s)),
            integer(u"weight_class_id"_s, p.asInteger(u"unidade"_s)),
            number(u"length"_s, p.asFloat(u"comprimento"_s)),
            number(u"width"_s, p.asFloat(u"largura"_s)),
            number(u"height"_s, p.asFloat(u"altura"_s)),
            integer(u"length_class_id"_s, 0),
            integer(u"subtract"_s, 1),
            integer(u"minimum"_s, 1),
            integer(u"sort_order"_s, 0),
            integer(u"viewed"_s, 1),
            dateTime(u"date_added"_s, naiveDateTime(p.asDate(u"data"_s))),
            integer(u"produto"_s, codigo)};
}

RowWrite categoryLink(qint64 codigo, qint64 category)
{
    return {.keys = {integer(u"produto"_s, codigo), integer(u"grupo"_s, category)},
            .columns = {integer(u"product_id"_s, codigo), integer(u"category_id"_s, category)},
            .insertOnly = {}};
}

RowWrite storeLink(qint64 codigo)
{
    return {.keys = {integer(u"produto"_s, codigo)},
            .columns = {integer(u"product_id"_s, codigo), integer(u"store_id"_s, 0)},
            .insertOnly = {}};
}

/// The shop row, closed and looked up again by product id.
void reopen(Query &target, qint64 codigo)
{
    target.close();
    target.setParamInt(u"produto"_s, codigo);
    target.open();
}

/// Both ERP flags of a product handled: its own row and its price in the configured table, each
/// only while it holds what the list read (a price the product lacks changes nothing).
void markProductSent(RunContext &run, const Query &p)
{
    produtoSent().markRow(run.cad.Qaux, p);
    precoSent().mark(run.cad.Qaux,
                     {integer(u"tabela"_s, run.settings.tabela), integer(u"produto"_s, p.asInteger(u"codigo"_s))},
                     p.value(u"versao_preco"_s));
}

void sendToOpenCart(RunContext &run, const Query &p)
{
    Cad &cad = run.cad;
    const qint64 codigo = p.asInteger(u"codigo"_s);
    // Exactly "S": anything else, lower case and empty included, hides the product.
    const bool shown = p.asString(u"mostrarnainternet"_s) == u"S"_s;

    if (!shown) {
        run.tally.hiddenProduct();
        // A hidden product is only switched off where the shop has it; nothing else is touched.
        reopen(cad.produtoexterno, codigo);
        if (cad.produtoexterno.asInteger(u"product_id"_s) > 0) {
            cad.produtoexterno.edit();
            cad.produtoexterno.setInt(u"status"_s, 0);
            cad.produtoexterno.setInt(u"viewed"_s, 0);
            cad.produtoexterno.post();
            closeShopLink(cad); // the switch-off is the row's only shop write
        }
        return;
    }

    const QString description = descriptionText(p);
    keyedUpsert(cad.produtoexternodados,
                descriptionRow(p, run.settings.linguagem, description, description.left(255)));
    closeShopLink(cad); // the description is written; the catalogue row follows

    QList<Assignment> columns = catalogueColumns(run, p);
    columns << text(u"model"_s, p.asString(u"descmodelo"_s)) << integer(u"status"_s, 1)
            << dateTime(u"date_modified"_s, run.clock.now());
    // The placeholder only goes on a new row: an image set in the shop stays.
    keyedUpsert(cad.produtoexterno,
                {.keys = {integer(u"produto"_s, codigo)},
                 .columns = columns,
                 .insertOnly = {text(u"image"_s, placeholderImage())}});
    closeShopLink(cad); // the catalogue row is written; the links follow

    keyedUpsert(cad.produtostore, storeLink(codigo));
    keyedUpsert(cad.produtocategoria, categoryLink(codigo, p.asInteger(u"grupo"_s)));
    // The combined id is formed only now: a product whose id is not valid still gets its group link
    // before the error ends the phase.
    keyedUpsert(cad.produtocategoria, categoryLink(codigo, combinedId(p, u"grupo"_s, u"subgrupo"_s)));
    closeShopLink(cad); // store and category links are written; layout and image follow
    keyedUpsert(cad.produtolayout, {.keys = {integer(u"produto"_s, codigo)},
                                    .columns = {integer(u"product_id"_s, codigo), integer(u"layout_id"_s, 2),
                                                integer(u"store_id"_s, 0)},
                                    .insertOnly = {}});
    keyedUpsert(cad.produtoimagem,
                {.keys = {integer(u"produto"_s, codigo)},
                 .columns = {integer(u"product_id"_s, codigo)},
                 .insertOnly = {text(u"image"_s, placeholderImage()), integer(u"sort_order"_s, 0)}});
}

void sendToWordPress(RunContext &run, const Query &p)
{
    Cad &cad = run.cad;
    const qint64 codigo = p.asInteger(u"codigo"_s);
    const QString descricao = p.asString(u"descricao"_s);

    keyedUpsert(cad.produtoexternodados, descriptionRow(p, wordPressLanguage, descricao, descricao));
    closeShopLink(cad); // the description is written; the catalogue row follows

    QList<Assignment> columns = catalogueColumns(run, p);
    columns << text(u"model"_s, p.asString(u"cod_fabrica"_s))
            << integer(u"status"_s, p.asString(u"ativo"_s) == u"S"_s ? 1 : 0)
            << dateTime(u"date_modified"_s, naiveDateTime(run.clock.now().date()))
            << text(u"image"_s, placeholderImage());
    keyedUpsert(cad.produtoexterno, {.keys = {integer(u"produto"_s, codigo)}, .columns = columns, .insertOnly = {}});
    closeShopLink(cad); // the catalogue row is written; the links follow, each on a fresh link

    keyedUpsert(cad.produtostore, storeLink(codigo));
    closeShopLink(cad); // the store link is written
    keyedUpsert(cad.produtocategoria, categoryLink(codigo, p.asInteger(u"modelo"_s)));
    closeShopLink(cad); // the category link is written
    keyedUpsert(cad.produtoimagem, {.keys = {integer(u"produto"_s, codigo)},
                                    .columns = {integer(u"product_id"_s, codigo),
                                                text(u"image"_s, placeholderImage()), integer(u"sort_order"_s, 0)},
                                    .insertOnly = {}});
    closeShopLink(cad); // the row's shop writes are done
}

/// The shop tables of a product, each written a chunk at a time.
struct ProductTables
{
    explicit ProductTables(Connection &shop)
        : description{shop, u"oc_product_description"_s, {{u"produto"_s, u"product_id"_s}, {u"linguagem"_s, u"language_id"_s}},
                      u"product_id"_s}
        , product{shop, u"oc_product"_s, {{u"produto"_s, u"product_id"_s}}, u"product_id"_s}
        , store{shop, u"oc_product_to_store"_s, {{u"produto"_s, u"product_id"_s}}, u"product_id"_s}
        , category{shop, u"oc_product_to_category"_s, {{u"produto"_s, u"product_id"_s}, {u"grupo"_s, u"category_id"_s}},
                   u"product_id"_s}
        , layout{shop, u"oc_product_to_layout"_s, {{u"produto"_s, u"product_id"_s}}, u"product_id"_s}
        , image{shop, u"oc_product_image"_s, {{u"produto"_s, u"product_id"_s}}, u"product_id"_s}
    {
    }

    QList<BatchUpsert *> all() { return {&description, &product, &store, &category, &layout, &image}; }

    BatchUpsert description;
    BatchUpsert product;
    BatchUpsert store;
    BatchUpsert category;
    BatchUpsert layout;
    BatchUpsert image;
};

/// The writes of one product, in the order the row-by-row upload makes them. Everything that can
/// fail on the product's values (its combined id) fails here, before the chunk writes anything.
void planOpenCart(RunContext &run, const Query &p, ProductTables &t, CatalogueChunk &chunk)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    if (p.asString(u"mostrarnainternet"_s) != u"S"_s) {
        chunk.markHidden();
        chunk.update(t.product, {.keys = {integer(u"produto"_s, codigo)},
                                 .columns = {integer(u"status"_s, 0), integer(u"viewed"_s, 0)},
                                 .insertOnly = {}});
        return;
    }
    const QString description = descriptionText(p);
    QList<Assignment> columns = catalogueColumns(run, p);
    columns << text(u"model"_s, p.asString(u"descmodelo"_s)) << integer(u"status"_s, 1)
            << dateTime(u"date_modified"_s, run.clock.now());
    const qint64 combined = combinedId(p, u"grupo"_s, u"subgrupo"_s);
    chunk.write(t.description, descriptionRow(p, run.settings.linguagem, description, description.left(255)));
    chunk.write(t.product, {.keys = {integer(u"produto"_s, codigo)},
                            .columns = columns,
                            .insertOnly = {text(u"image"_s, placeholderImage())}});
    chunk.write(t.store, storeLink(codigo));
    chunk.write(t.category, categoryLink(codigo, p.asInteger(u"grupo"_s)));
    chunk.write(t.category, categoryLink(codigo, combined));
    chunk.write(t.layout, {.keys = {integer(u"produto"_s, codigo)},
                           .columns = {integer(u"product_id"_s, codigo), integer(u"layout_id"_s, 2),
                                       integer(u"store_id"_s, 0)},
                           .insertOnly = {}});
    chunk.write(t.image, {.keys = {integer(u"produto"_s, codigo)},
                          .columns = {integer(u"product_id"_s, codigo)},
                          .insertOnly = {text(u"image"_s, placeholderImage()), integer(u"sort_order"_s, 0)}});
}

void planWordPress(RunContext &run, const Query &p, ProductTables &t, CatalogueChunk &chunk)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    const QString descricao = p.asString(u"descricao"_s);
    QList<Assignment> columns = catalogueColumns(run, p);
    columns << text(u"model"_s, p.asString(u"cod_fabrica"_s))
            << integer(u"status"_s, p.asString(u"ativo"_s) == u"S"_s ? 1 : 0)
            << dateTime(u"date_modified"_s, naiveDateTime(run.clock.now().date()))
            << text(u"image"_s, placeholderImage());
    chunk.write(t.description, descriptionRow(p, wordPressLanguage, descricao, descricao));
    chunk.write(t.product, {.keys = {integer(u"produto"_s, codigo)}, .columns = columns, .insertOnly = {}});
    chunk.write(t.store, storeLink(codigo));
    chunk.write(t.category, categoryLink(codigo, p.asInteger(u"modelo"_s)));
    chunk.write(t.image, {.keys = {integer(u"produto"_s, codigo)},
                          .columns = {integer(u"product_id"_s, codigo), text(u"image"_s, placeholderImage()),
                                      integer(u"sort_order"_s, 0)},
                          .insertOnly = {}});
}

/// One chunk of the list (all rows of @p page): one lookup per shop table, the writes, then both
/// ERP flags of every product in one guarded statement each.
void sendChunk(RunContext &run, Query &page, ProductTables &tables)
{
    CatalogueChunk chunk{tables.all()};
    for (page.first(); !page.eof(); page.next()) {
        const qint64 codigo = page.asInteger(u"codigo"_s);
        chunk.addRow(page, codigo);
        if (run.isOpenCart())
            planOpenCart(run, page, tables, chunk);
        else
            planWordPress(run, page, tables, chunk);
        chunk.flagAlso(precoSent(),
                       {Value{qint64{run.settings.tabela}}, Value{codigo}, page.value(u"versao_preco"_s)});
    }
    chunk.send(run, produtoSent());
}

/// The list is read a chunk at a time in code order (keyset), so memory stays flat however long
/// it is; its length is counted only when it does not fit in one chunk.
void sendProductsInChunks(RunContext &run)
{
    Cad &cad = run.cad;
    const int chunk = std::max(1, run.catalogueChunk);
    Query page{cad.con, u"qproduto"_s,
               cad.qproduto.sql() + u"\nand produto.codigo > :apos\norder by produto.codigo\nlimit "_s
                   + QString::number(chunk)};
    page.setParamInt(u"tabela"_s, run.settings.tabela);
    page.setParamInt(u"apos"_s, std::numeric_limits<qint64>::min());

    run.show(u"Enviando produtos..."_s, u"PRODUTO"_s);
    if (run.isOpenCart())
        run.yield();
    if (run.mayHoldRows(cad.qproduto))
        page.open();
    int total = page.rowCount();
    if (total == chunk) {
        Query count{cad.con, u"qprodutocontagem"_s,
                    u"select count(*) as total from produto\n"
                    "left outer join items_tabela i on i.produto = produto.codigo and i.tabela = :tabela\n"
                    "where  ((produto.sincronizado = 'N') or (i.sincronizado = 'N'))"_s};
        count.setParamInt(u"tabela"_s, run.settings.tabela);
        count.open();
        total = static_cast<int>(count.asInteger(u"total"_s));
    }
    run.setProgress(0, total);

    ProductTables tables{cad.con_externo};
    while (!page.isEmpty()) {
        run.yield();
        try {
            sendChunk(run, page, tables);
            for (int i = 0; i < page.rowCount(); ++i)
                run.stepProgress();
        } catch (const std::exception &) {
            // Row by row again, so that the error comes from the product that causes it and the
            // products before it are flagged. The writes already made are made again, unchanged.
            for (page.first(); !page.eof(); page.next()) {
                run.stepProgress();
                run.handleRow([&] {
                    if (run.isOpenCart())
                        sendToOpenCart(run, page);
                    else
                        sendToWordPress(run, page);
                    markProductSent(run, page);
                });
            }
        }
        if (page.rowCount() < chunk)
            break;
        page.first();
        for (int i = 1; i < page.rowCount(); ++i)
            page.next();
        const qint64 last = page.asInteger(u"codigo"_s);
        page.close();
        page.setParamInt(u"apos"_s, last);
        page.open();
    }
    page.close();
}

} // namespace

void sendProducts(RunContext &run)
{
    // A dry run records each statement it would send, which the per-row writes are made for.
    if (!run.catalogueRowByRow && !run.cad.con.dryRunPlan() && !run.cad.con_externo.dryRunPlan()) {
        sendProductsInChunks(run);
        return;
    }
    Query &list = run.cad.qproduto;
    run.runListPhase(list, {
        .message = u"Enviando produtos..."_s,
        .label = u"PRODUTO"_s,
        .assignParams = [&] { list.setParamInt(u"tabela"_s, run.settings.tabela); },
        .perRow =
            [&] {
                if (run.isOpenCart())
                    sendToOpenCart(run, list);
                else
                    sendToWordPress(run, list);
                markProductSent(run, list);
            },
        .progress = true,
        .listBeforeMessage = false,
    });
}

QList<CatalogueRowCheck> compareProducts(RunContext &run, Query &page)
{
    ProductTables tables{run.cad.con_externo};
    CatalogueChunk chunk{tables.all()};
    QList<CatalogueRowCheck> checks;
    for (page.first(); !page.eof(); page.next()) {
        const qint64 codigo = page.asInteger(u"codigo"_s);
        chunk.addRow(page, codigo);
        if (run.isOpenCart())
            planOpenCart(run, page, tables, chunk);
        else
            planWordPress(run, page, tables, chunk);
        checks << CatalogueRowCheck{.codigo = codigo, .shopId = codigo, .hidden = false, .changes = {}};
    }
    const QList<QList<RowChange>> changes = chunk.compare();
    for (qsizetype i = 0; i < checks.size(); ++i) {
        checks[i].hidden = chunk.isHidden(i);
        checks[i].changes = changes[i];
    }
    return checks;
}

} // namespace vitrana
