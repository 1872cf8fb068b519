#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/KeyedUpsert.h"
#include "sync/Assignments.h"
#include "sync/Clock.h"
#include "sync/CombinedId.h"
#include "sync/RunContext.h"

#include <algorithm>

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

/// Both ERP flags of a product handled: its own row and its price in the configured table.
void markProductSent(RunContext &run, qint64 codigo)
{
    Query &aux = run.cad.Qaux;
    aux.setSql(u"update produto set sincronizado = \"S\" where codigo = :codigo"_s);
    aux.setParamInt(u"codigo"_s, codigo);
    aux.execute();
    aux.setSql(u"update items_tabela set sincronizado = \"S\" where tabela = :tabela and produto = :produto"_s);
    aux.setParamInt(u"tabela"_s, run.settings.tabela);
    aux.setParamInt(u"produto"_s, codigo);
    aux.execute();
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

} // namespace

void sendProducts(RunContext &run)
{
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
                markProductSent(run, list.asInteger(u"codigo"_s));
            },
        .progress = true,
        .listBeforeMessage = false,
    });
}

} // namespace vitrana
