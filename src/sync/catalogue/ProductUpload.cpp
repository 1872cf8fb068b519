// The product upload: ERP products to shop products, with description, store and layout links and image.
// Reads the ERP server (con) and writes the shop server (con_externo), through the catalogue frame.
#include "sync/catalogue/CataloguePhases.h"

#include "config/Settings.h"
#include "data/KeyedUpsert.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/catalogue/CatalogueFrame.h"
#include "sync/catalogue/CataloguePlan.h"
#include "sync/catalogue/CombinedId.h"
#include "sync/catalogue/PagedListChunks.h"
#include "sync/run/Clock.h"
#include "sync/run/RunContext.h"
#include "text/Error.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// A product table, its rows found by the product id and @p more keys.
ShopTable productTable(const QString &name, Query Cad::*rowTarget, QList<KeyColumn> more = {})
{
    return {.name = name,
            .keys = QList<KeyColumn>{{u"produto"_s, u"product_id"_s}} + more,
            .lookup = u"product_id"_s,
            .rowTarget = rowTarget};
}

const ShopTable productDescriptions = productTable(u"oc_product_description"_s, &Cad::produtoexternodados,
                                                   {{u"linguagem"_s, u"language_id"_s}});
const ShopTable products = productTable(u"oc_product"_s, &Cad::produtoexterno);
const ShopTable productStores = productTable(u"oc_product_to_store"_s, &Cad::produtostore);
const ShopTable productCategories = productTable(u"oc_product_to_category"_s, &Cad::produtocategoria,
                                                 {{u"grupo"_s, u"category_id"_s}});
/// Why a shown product with neither group nor subgroup fails (OpenCart mode).
const QString noCategory = u"sem grupo e sem subgrupo"_s;

const ShopTable productLayouts = productTable(u"oc_product_to_layout"_s, &Cad::produtolayout);
const ShopTable productImages = productTable(u"oc_product_image"_s, &Cad::produtoimagem);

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

/// Exactly "S": anything else, lower case and empty included, is no.
bool isYes(const Query &p, const QString &column)
{
    return p.asString(column) == u"S"_s;
}

/// The description row, on a link of its own: the catalogue row follows on a fresh one.
ShopWrite description(const Query &p, qint64 language, const QString &description, const QString &metaDescription)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    const QString nome = p.asString(u"nome"_s);
    return {.table = &productDescriptions,
            .row = {.keys = {integer(u"produto"_s, codigo), integer(u"linguagem"_s, language)},
                    .columns = {integer(u"language_id"_s, language), integer(u"product_id"_s, codigo),
                                integer(u"produto"_s, codigo), text(u"name"_s, nome), text(u"tag"_s, nome),
                                text(u"description"_s, description), text(u"meta_title"_s, nome),
                                text(u"meta_description"_s, metaDescription), text(u"meta_keyword"_s, nome)}},
            .closesLinkAfter = true};
}

/// The catalogue row columns both modes write alike.
QList<Assignment> catalogueColumns(const RunContext &run, const Query &p)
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

ShopWrite categoryLink(qint64 codigo, qint64 category)
{
    return {.table = &productCategories,
            .row = {.keys = {integer(u"produto"_s, codigo), integer(u"grupo"_s, category)},
                    .columns = {integer(u"product_id"_s, codigo), integer(u"category_id"_s, category)}}};
}

ShopWrite storeLink(qint64 codigo)
{
    return {.table = &productStores,
            .row = {.keys = {integer(u"produto"_s, codigo)},
                    .columns = {integer(u"product_id"_s, codigo), integer(u"store_id"_s, 0)}}};
}

/// A product the shop does not show is only switched off where the shop has it; nothing else is
/// touched.
RowPlan hiddenPlan(qint64 codigo)
{
    return {.writes = {{.kind = ShopWrite::Kind::UpdateOnly,
                        .table = &products,
                        .row = {.keys = {integer(u"produto"_s, codigo)},
                                .columns = {integer(u"status"_s, 0), integer(u"viewed"_s, 0)}},
                        .closesLinkAfter = true}},
            .hiddenProduct = true};
}

RowPlan openCartPlan(const RunContext &run, const Query &p)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    if (!isYes(p, u"mostrarnainternet"_s))
        return hiddenPlan(codigo);

    const QString about = descriptionText(p);
    QList<Assignment> columns = catalogueColumns(run, p);
    columns << text(u"model"_s, p.asString(u"descmodelo"_s)) << integer(u"status"_s, 1)
            << dateTime(u"date_modified"_s, run.clock.now());
    RowPlan plan;
    plan.writes << description(p, run.settings.linguagem, about, about.left(255));
    // The placeholder only goes on a new row: an image set in the shop stays.
    plan.writes << ShopWrite{.table = &products,
                             .row = {.keys = {integer(u"produto"_s, codigo)},
                                     .columns = columns,
                                     .insertOnly = {text(u"image"_s, placeholderImage())}},
                             .closesLinkAfter = true};
    plan.writes << storeLink(codigo) << categoryLink(codigo, p.asInteger(u"grupo"_s));
    // Both columns may be NULL; without either there are no digits to form the combined id from.
    if (p.isNull(u"grupo"_s) && p.isNull(u"subgrupo"_s)) {
        plan.failure = std::make_exception_ptr(Error{noCategory});
        return plan;
    }
    try {
        ShopWrite combined = categoryLink(codigo, combinedId(p, u"grupo"_s, u"subgrupo"_s));
        combined.closesLinkAfter = true;
        plan.writes << combined;
    } catch (const ConversionError &) {
        // Row by row, a product whose combined id is not valid still gets its links up to its
        // group's before the error ends the phase.
        plan.failure = std::current_exception();
        return plan;
    }
    plan.writes << ShopWrite{.table = &productLayouts,
                             .row = {.keys = {integer(u"produto"_s, codigo)},
                                     .columns = {integer(u"product_id"_s, codigo), integer(u"layout_id"_s, 2),
                                                 integer(u"store_id"_s, 0)}}}
                << ShopWrite{.table = &productImages,
                             .row = {.keys = {integer(u"produto"_s, codigo)},
                                     .columns = {integer(u"product_id"_s, codigo)},
                                     .insertOnly = {text(u"image"_s, placeholderImage()),
                                                    integer(u"sort_order"_s, 0)}}};
    return plan;
}

/// Every product, each of its writes on a shop link of its own.
RowPlan wordPressPlan(const RunContext &run, const Query &p)
{
    const qint64 codigo = p.asInteger(u"codigo"_s);
    const QString descricao = p.asString(u"descricao"_s);
    QList<Assignment> columns = catalogueColumns(run, p);
    columns << text(u"model"_s, p.asString(u"cod_fabrica"_s)) << integer(u"status"_s, isYes(p, u"ativo"_s) ? 1 : 0)
            << dateTime(u"date_modified"_s, naiveDateTime(run.clock.now().date()))
            << text(u"image"_s, placeholderImage());
    RowPlan plan;
    plan.writes << description(p, wordPressLanguage, descricao, descricao)
                << ShopWrite{.table = &products,
                             .row = {.keys = {integer(u"produto"_s, codigo)}, .columns = columns},
                             .closesLinkAfter = true}
                << storeLink(codigo) << categoryLink(codigo, p.asInteger(u"modelo"_s))
                << ShopWrite{.table = &productImages,
                             .row = {.keys = {integer(u"produto"_s, codigo)},
                                     .columns = {integer(u"product_id"_s, codigo), text(u"image"_s, placeholderImage()),
                                                 integer(u"sort_order"_s, 0)}}};
    for (ShopWrite &write : plan.writes)
        write.closesLinkAfter = true;
    return plan;
}

} // namespace

RowPlan planProduct(const RunContext &run, const Query &list)
{
    RowPlan plan = run.isOpenCart() ? openCartPlan(run, list) : wordPressPlan(run, list);
    plan.id = list.asInteger(u"codigo"_s);
    // Both ERP flags: the product's own row and its price in the configured table (a price the
    // product lacks changes nothing).
    plan.flags = {rowFlag(produtoSent(), list),
                  {.flag = &precoSent(),
                   .keys = {integer(u"tabela"_s, run.settings.tabela), integer(u"produto"_s, plan.id)},
                   .version = list.value(u"versao_preco"_s)}};
    return plan;
}

void sendProducts(RunContext &run)
{
    Query &list = run.cad.qproduto;
    PagedListChunks chunks{list,
                           {integer(u"tabela"_s, run.settings.tabela)},
                           u"produto.codigo"_s,
                           run.options.catalogueChunk};
    runCataloguePhase(run,
                      {.message = u"Enviando produtos..."_s,
                       .label = u"PRODUTO"_s,
                       .list = &list,
                       .assignParams = [&] { list.setParamInt(u"tabela"_s, run.settings.tabela); },
                       .plan = planProduct},
                      chunks);
}

} // namespace vitrana
