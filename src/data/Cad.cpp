// The data module cad: both connections and every named query of the system, with its text and columns.
// Talks to no server here: each link, the ERP's (con) or the shop's (con_externo), opens with its first query.
#include "data/Cad.h"

#include "data/SentFlag.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Joins the parts with newlines and no trailing one: lines({"from a", "where b"}) gives "from
// a\nwhere b", so text appended afterwards must start with its own newline or space, as the
// constructor's where clauses do.
QString lines(std::initializer_list<const char *> parts)
{
    QStringList out;
    // Each part is decoded as UTF-8, so accented text in a query keeps its characters.
    for (const char *part : parts)
        out << QString::fromUtf8(part);
    return out.join(u'\n');
}

/// "select *" of a flagged table with the version its flag update compares (named `versao`).
QString selectWithVersion(const SentFlag &flag)
{
    // Gives "select *, " then whatever the flag's versionColumn yields for the alias versao and
    // the flag's table, then " from " and the table. There is no where clause, so each caller
    // appends its own filter.
    return u"select *, "_s + flag.versionColumn(u"versao"_s, flag.table()) + u" from "_s + flag.table();
}

/// The same with the columns named, for tables that hold more than the run may read.
QString selectWithVersion(const SentFlag &flag, const QStringList &columns)
{
    // Same shape with the listed columns instead of *. The list is joined with ", ", so an empty
    // one would leave "select , "; callers pass at least one name.
    return u"select "_s + columns.join(u", "_s) + u", "_s + flag.versionColumn(u"versao"_s, flag.table()) + u" from "_s
           + flag.table();
}

/// The products to send: flagged on their own row or on their price in the configured table. The
/// list used to read (the version columns aside)
///
///     select produto.*, i.valor as preco, modelo.descricao as descmodelo ,
///     (select sum(quantidade) from est_items where est_items.produto = produto.codigo) as estoque
///     from produto
///     left outer join items_tabela i on i.produto = produto.codigo and i.tabela = :tabela
///     left outer join modelo on modelo.codigo = produto.modelo
///     where  ((produto.sincronizado = 'N') or (i.sincronizado = 'N'))
///
/// but an `or` across two tables is served by no index: each run read the whole catalogue, price
/// by price, to find nothing. Here each flag has its own select, which an index on that
/// `sincronizado` serves, and the union drops the second copy of a product that both flag: the
/// same rows, in the order of their code.
QString productList()
{
    // Both halves of the union are built from this one text, so they carry the same columns in the
    // same order, as a union requires. The version columns are aliased versao for produto and
    // versao_preco for the price row joined as i.
    const QString select =
        lines({"select produto.*, i.valor as preco, modelo.descricao as descmodelo ,",
               "(select sum(quantidade) from est_items where est_items.produto = produto.codigo) as estoque,"})
        + u'\n' + produtoSent().versionColumn(u"versao"_s, u"produto"_s) + u",\n"_s
        + precoSent().versionColumn(u"versao_preco"_s, u"i"_s) + u'\n'
        + lines({"from produto", "left outer join items_tabela i on i.produto = produto.codigo and i.tabela = :tabela",
                 "left outer join modelo on modelo.codigo = produto.modelo"});
    // The :tabela placeholder appears once in each half. The order by after the second half sorts
    // the whole union by the codigo column of the result.
    return select + u"\nwhere produto.sincronizado = 'N'\nunion\n"_s + select
           + u"\nwhere i.sincronizado = 'N'\norder by codigo"_s;
}

// Turns the names into a QStringList with Latin-1 conversion, where lines() decodes UTF-8; every
// name here is plain ASCII, so both give the same text.
QStringList columns(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names)
        out << QString::fromLatin1(name);
    return out;
}

// clang-format off
// ERP tables, columns as the system reads them.

const QStringList parametrosColumns = columns(
    {"codigo", "cidade", "uf", "tabelapadrao", "dinheiro", "boleto", "cartao_avista", "deposito", "duplicata",
     "condicao", "historico_venda", "url", "fantasia", "naocontrolacomanda", "lancaprodutoindividual",
     "databaseatendimento", "modelo_sabor", "modelo_borda", "modelo_tamanho", "utilizaqrcode",
     "utilizapagamentoapp", "tipoatendimento", "modelo_adicional", "empresa"});

// The ERP catalogue tables read through selectWithVersion, this one and the three below, end in
// versao, the alias that helper adds after the table's own columns.
const QStringList marcaColumns =
    columns({"codigo", "descricao", "empresa", "produtofranquia", "sincronizado", "versao"});
const QStringList unidadeColumns =
    columns({"codigo", "descricao", "mascara", "casas", "utilizabalanca", "sincronizado", "versao"});
const QStringList grupoColumns =
    columns({"codigo", "descricao", "geracomissao", "empresa", "percentual", "id", "sincronizado", "versao"});
const QStringList subgrupoColumns =
    columns({"codigo", "grupo", "descricao", "empresa", "detalhes", "ordenacao", "id", "sincronizado", "versao"});

// The last five names are the columns productList adds: preco, descmodelo, estoque and the two
// version columns, versao and versao_preco.
const QStringList produtoColumns = columns(
    {"codigo", "data", "nome", "fornecedor", "ativo", "marca", "imagem", "subgrupo", "grupo", "cod_fabrica",
     "modelo", "cod_fornece", "cod_mercosul", "cod_barra", "quantidade", "unidade", "tipo", "peso_bruto",
     "peso_liq", "observacao", "centro_custo", "utilizarcomposto", "conta", "natur_saida", "natur_entrada",
     "situa_tribut", "class_fiscal", "icms", "base_icm", "ipi", "base_ipi", "iss", "retencao_pis",
     "retencao_cofins", "retencao_csll", "retencao_irrf", "lote_producao", "ponto_producao", "ponto_pedido",
     "prazo_producao", "lote_compra", "prazo_entrega", "est_maximo", "est_min", "estimado", "custo", "validade",
     "controle_movim", "preco_fornec", "custo1", "refe_custo1", "custo2", "refe_custo2", "custo3", "refe_custo3",
     "custo4", "refe_custo4", "troca", "servico", "controlaentrega", "origem_mercadoria", "base_subst", "empresa",
     "produzido", "margemlucro", "pis", "cofins", "grupofiscal", "situa_tribut_ipi", "situa_tribut_pis",
     "situa_tribut_cofins", "tipoitemspeed", "genero", "tipocreditopiscofins", "servicosped", "descricao", "anp",
     "codif", "atividadenfs", "image", "produto", "dadosadicionais", "imprimeetiqueta", "mostrarnainternet",
     "unidade_controle", "medidaminima", "cenq", "controlasabor", "produtobonus", "baixacomposicao", "custo_atual",
     "custo_medio", "qtde_atacado", "ordenacao_internet", "vendaemdolar", "tabela_cest", "enviaobsnota", "descanp",
     "produto_fabrica", "perc_glp", "perc_nat_nacional", "perc_nat_importado", "valor_partida", "custo5",
     "cod_gtin_ean", "qtde_minima", "supervisor", "mostrarnoapp", "sincronizado", "controla_serie", "altura",
     "largura", "comprimento", "multiplo", "km", "horas", "qtde_minima_ecomerce", "preco", "descmodelo",
     "estoque", "versao", "versao_preco"});

// Shop tables.

// The customer's password hash, salt, token and code never leave the shop: the list names its columns.
const QStringList customerTableColumns = columns(
    {"customer_id", "customer_group_id", "store_id", "language_id", "firstname", "lastname", "email", "telephone",
     "fax", "cart", "wishlist", "newsletter", "address_id", "custom_field", "ip", "status", "safe", "date_added",
     "cliente", "sincronizado"});
// The customer select names customerTableColumns and then the version column aliased versao, so
// this list is that one with versao appended.
const QStringList customerColumns = customerTableColumns + columns({"versao"});

// uf and pais are the zone code and country name aliases added by the joins of qendereco.
const QStringList addressColumns =
    columns({"address_id", "customer_id", "firstname", "lastname", "company", "address_1", "address_2", "city",
             "postcode", "country_id", "zone_id", "custom_field", "uf", "pais"});

// Ends in versao, the alias selectWithVersion(orderSent()) adds to qpedidos.
const QStringList orderColumns = columns(
    {"order_id", "invoice_no", "invoice_prefix", "store_id", "store_name", "store_url", "customer_id",
     "customer_group_id", "firstname", "lastname", "email", "telephone", "fax", "custom_field", "payment_firstname",
     "payment_lastname", "payment_company", "payment_address_1", "payment_address_2", "payment_city",
     "payment_postcode", "payment_country", "payment_country_id", "payment_zone", "payment_zone_id",
     "payment_address_format", "payment_custom_field", "payment_method", "payment_code", "shipping_firstname",
     "shipping_lastname", "shipping_company", "shipping_address_1", "shipping_address_2", "shipping_city",
     "shipping_postcode", "shipping_country", "shipping_country_id", "shipping_zone", "shipping_zone_id",
     "shipping_address_format", "shipping_custom_field", "shipping_method", "shipping_code", "comment", "total",
     "order_status_id", "affiliate_id", "commission", "marketing_id", "tracking", "language_id", "currency_id",
     "currency_code", "currency_value", "ip", "forwarded_ip", "user_agent", "accept_language", "date_added",
     "date_modified", "sincronizado", "versao"});

// Goes with qtotais, a select * from oc_order_total of one order.
const QStringList orderTotalColumns =
    columns({"order_total_id", "order_id", "code", "title", "value", "sort_order"});
// Goes with qitens, a select * from oc_order_product of one order.
const QStringList orderProductColumns = columns(
    {"order_product_id", "order_id", "product_id", "name", "model", "quantity", "price", "total", "tax", "reward"});
// Goes with qpagamentoexterno, a select * from oc_order_history narrowed to comments matching its
// like pattern.
const QStringList orderHistoryColumns =
    columns({"order_history_id", "order_id", "order_status_id", "notify", "comment", "date_added"});

// This list and the ones below go with the shop catalogue queries of the constructor, each a
// select * of one oc_ table.
const QStringList manufacturerColumns = columns({"manufacturer_id", "name", "image", "sort_order", "marca"});
const QStringList manufacturerStoreColumns = columns({"manufacturer_id", "store_id"});
// Goes with unidadeexterno, which reads the weight class descriptions of language_id 2 only.
const QStringList weightClassDescriptionColumns =
    columns({"weight_class_id", "language_id", "title", "unit", "unidade"});
// Goes with grupovinculo, which reads one category by :grupo.
const QStringList categoryColumns = columns(
    {"category_id", "image", "parent_id", "top", "column", "sort_order", "status", "date_added", "date_modified"});
// Goes with grupo_subgrupo_externo, which reads language_id 1 only, while produtoexternodados
// takes the configured :linguagem.
const QStringList categoryDescriptionColumns =
    columns({"category_id", "language_id", "name", "description", "meta_title", "meta_description", "meta_keyword",
             "grupo", "subgrupo"});
// Goes with grupo_layout; the store and path lists below go with grupo_store and grupo_path, all
// three read by category_id.
const QStringList categoryLayoutColumns = columns({"category_id", "store_id", "layout_id"});
const QStringList categoryStoreColumns = columns({"category_id", "store_id"});
const QStringList categoryPathColumns = columns({"category_id", "path_id", "level"});
// Goes with qvinculoexterno, which reads oc_attribute by :subgrupo.
const QStringList attributeColumns = columns({"attribute_id", "attribute_group_id", "sort_order", "subgrupo"});
// Goes with produtoexterno, which reads one product by product_id.
const QStringList productColumns = columns(
    {"product_id", "model", "sku", "upc", "ean", "jan", "isbn", "mpn", "location", "quantity", "stock_status_id",
     "image", "manufacturer_id", "shipping", "price", "points", "tax_class_id", "date_available", "weight",
     "weight_class_id", "length", "width", "height", "length_class_id", "subtract", "minimum", "sort_order",
     "status", "viewed", "date_added", "date_modified", "produto"});
// Goes with produtoexternodados, which reads the product's description in the configured
// :linguagem.
const QStringList productDescriptionColumns =
    columns({"product_id", "language_id", "name", "description", "tag", "meta_title", "meta_description",
             "meta_keyword", "produto"});
const QStringList productStoreColumns = columns({"product_id", "store_id"});
// Goes with produtocategoria, which filters by both product and category, so it finds that one
// link rather than all of the product's categories.
const QStringList productCategoryColumns = columns({"product_id", "category_id"});
const QStringList productLayoutColumns = columns({"product_id", "store_id", "layout_id"});
// Goes with produtoimagem, which reads every image row of one product.
const QStringList productImageColumns = columns({"product_image_id", "product_id", "image", "sort_order"});
// clang-format on

} // namespace

// Removes only ANSI_QUOTES from the session's current sql_mode and keeps the rest. Worked:
// "STRICT_TRANS_TABLES,ANSI_QUOTES,NO_ZERO_DATE" is wrapped to
// ",STRICT_TRANS_TABLES,ANSI_QUOTES,NO_ZERO_DATE,", the replace leaves
// ",STRICT_TRANS_TABLES,NO_ZERO_DATE," and the trim drops the outer commas. Without ANSI_QUOTES a
// double-quoted text is a string, as qcondicoes needs for condicao.ativo = "S".
QString Cad::erpSessionInit()
{
    // The comma wrapping lets the replace match ANSI_QUOTES whether it comes first, last or alone;
    // alone, the result is the empty mode. autocommit = 1 commits each statement by itself.
    return u"SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
           "',ANSI_QUOTES,', ',')), autocommit = 1"_s;
}

// Sets the shop session's whole sql_mode instead of editing it: whatever the server's default
// holds, including any strict mode or ANSI_QUOTES, is replaced by these two, so double quotes stay
// string literals, as the like pattern of qpagamentoexterno needs.
QString Cad::shopSessionInit()
{
    // With no strict mode in the list, MySQL adjusts an out-of-range or too-long value with a
    // warning instead of rejecting the statement; autocommit = 1 as on the ERP link.
    return u"SET SESSION sql_mode = 'NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION', autocommit = 1"_s;
}

// The query catalogue keeps one SQL line a string, as the statements read.
// clang-format off
Cad::Cad()
    : con{u"con"_s, erpSessionInit(), u"INTERNA (ERP)"_s}
    , con_externo{u"con_externo"_s, shopSessionInit(), u"EXTERNA (loja)"_s}
    , qparametros{con, u"qparametros"_s,
                  lines({"select parametros.codigo, cidade , uf, tabelapadrao, dinheiro, boleto, cartao_avista,",
                         "deposito, duplicata , condicao,",
                         "historico_venda,",
                         "  site as url,",
                         "  fantasia,",
                         "  naocontrolacomanda,",
                         "  lancaprodutoindividual,",
                         "  databaseatendimento,",
                         "  modelo_sabor,",
                         "  modelo_borda,",
                         "  modelo_tamanho,",
                         "  utilizaqrcode,",
                         "  utilizapagamentoapp,",
                         "  tipoatendimento,",
                         "  modelo_adicional,",
                         "  parametros.empresa",
                         " from parametros",
                         " left outer join parametros_producao p on p.empresa = parametros.empresa",
                         "  where parametros.empresa = :empresa"}),
                  parametrosColumns}
    , qmarca{con, u"qmarca"_s,
             selectWithVersion(marcaSent()) + u"\nwhere sincronizado = 'N'"_s, marcaColumns}
    , qunidade{con, u"qunidade"_s,
               selectWithVersion(unidadeSent()) + u"\nwhere sincronizado = 'N'"_s, unidadeColumns}
    , qgrupo{con, u"qgrupo"_s,
             selectWithVersion(grupoSent()) + u"\nwhere sincronizado = 'N'"_s, grupoColumns}
    , qsubgrupo{con, u"qsubgrupo"_s,
                selectWithVersion(subgrupoSent()) + u"\nwhere sincronizado = 'N'"_s, subgrupoColumns}
    , qproduto{con, u"qproduto"_s, productList(), produtoColumns}
    , qsituacaopedidos{con, u"qsituacaopedidos"_s,
                       lines({"select pedido.codigo, pedido.id_integracao,", "pedido.status, pedido.situacao_pedido,",
                              "pedido.data, pedido.hora, pedido.empresa, pedido.cliente, pedido.soma",
                              "from pedido", "where pedido.tipomovimento = :tipomovimento",
                              "and pedido.id_integracao > 0", "and pedido.orcamento > 0",
                              "and pedido.usuario = :usuario", "and pedido.empresa = :empresa",
                              "and pedido.sincronizado = 0"}),
                       columns({"codigo", "id_integracao", "status", "situacao_pedido", "data", "hora", "empresa", "cliente",
                                "soma"})}
    , qcondicoes{con, u"qcondicoes"_s,
                 lines({"select condicao.codigo, count(i.ordem) as qtde", "from condicao",
                        "left outer join items_condicao i on i.condicao = condicao.codigo",
                        "where condicao.empresa = :empresa and condicao.ativo = \"S\"", "group by condicao.codigo",
                        "order by qtde"}),
                 columns({"codigo", "qtde"})}
    , qcliente_externo{con_externo, u"qcliente_externo"_s,
                       // Every shop language: LINGUAGEM only chooses the descriptions written.
                       selectWithVersion(customerSent(), customerTableColumns) + u" where sincronizado = 'N'"_s,
                       customerColumns}
    , qendereco{con_externo, u"qendereco"_s,
                lines({"select oc_address.*, oc_zone.code as uf, oc_country.name as pais", "  from oc_address",
                       "  left join oc_zone on oc_zone.zone_id = oc_address.zone_id",
                       "  left join oc_country on oc_country.country_id = oc_address.country_id",
                       " where customer_id = :id"}),
                addressColumns}
    , qpedidos{con_externo, u"qpedidos"_s,
               selectWithVersion(orderSent())
                   // From the start on (an index on sincronizado and date_added serves it, however
                   // many older orders stay "N"); an order the shop has given no status (0) is a
                   // checkout not yet placed; an order in a status left out is read again only while
                   // recent; another language's orders only from the moment every language was taken.
                   + u"\nwhere sincronizado = 'N' and date_added >= :desde"
                     "\nand order_status_id >= :situacaominima"
                     "\nand (find_in_set(order_status_id, :ignoradas) = 0 or date_added >= :recentes)"
                     "\nand (language_id = :linguagem or date_added >= :outrosidiomas)"_s,
               orderColumns}
    , qtotais{con_externo, u"qtotais"_s, u"select * from oc_order_total where order_id = :id"_s,
              orderTotalColumns}
    , qitens{con_externo, u"qitens"_s,
             u"select * from oc_order_product where order_id = :id"_s, orderProductColumns}
    , qpagamentoexterno{con_externo, u"qpagamentoexterno"_s,
                        lines({"select * from", "oc_order_history o", "where o.comment like \"%Forma de pagamento%\"",
                               "and o.order_id = :codigo"}),
                        orderHistoryColumns}
    , marca_externo{con_externo, u"marca_externo"_s,
                    lines({"select * from oc_manufacturer", "where manufacturer_id = :marca"}), manufacturerColumns}
    , marcavinculo{con_externo, u"marcavinculo"_s,
                   lines({"select * from oc_manufacturer_to_store", "where manufacturer_id = :marca"}),
                   manufacturerStoreColumns}
    , unidadeexterno{con_externo, u"unidadeexterno"_s,
                     lines({"select * from oc_weight_class_description", "where weight_class_id = :unidade",
                            " and language_id = 2"}),
                     weightClassDescriptionColumns}
    , grupo_subgrupo_externo{con_externo, u"grupo_subgrupo_externo"_s,
                             lines({"select * from oc_category_description",
                                    "where category_id = :grupo and language_id = 1"}),
                             categoryDescriptionColumns}
    , grupo_layout{con_externo, u"grupo_layout"_s,
                   u"select * from oc_category_to_layout where category_id = :grupo"_s,
                   categoryLayoutColumns}
    , grupo_store{con_externo, u"grupo_store"_s,
                  u"select * from oc_category_to_store where category_id = :grupo"_s, categoryStoreColumns}
    , grupo_path{con_externo, u"grupo_path"_s,
                 u"select * from oc_category_path where category_id = :grupo"_s, categoryPathColumns}
    , grupovinculo{con_externo, u"grupovinculo"_s,
                   lines({"select * from oc_category", "where category_id = :grupo"}), categoryColumns}
    , qvinculoexterno{con_externo, u"qvinculoexterno"_s,
                      lines({"select * from oc_attribute", "where attribute_id = :subgrupo"}), attributeColumns}
    , produtoexterno{con_externo, u"produtoexterno"_s,
                     lines({"select * from oc_product", "where product_id = :produto"}), productColumns}
    , produtoexternodados{con_externo, u"produtoexternodados"_s,
                          lines({"select * from oc_product_description", "where product_id = :produto",
                                 " and language_id = :linguagem"}),
                          productDescriptionColumns}
    , produtostore{con_externo, u"produtostore"_s,
                   lines({"select * from oc_product_to_store", "where product_id = :produto"}), productStoreColumns}
    , produtocategoria{con_externo, u"produtocategoria"_s,
                       lines({"select * from oc_product_to_category",
                              "where product_id = :produto and category_id = :grupo"}),
                       productCategoryColumns}
    , produtolayout{con_externo, u"produtolayout"_s,
                    lines({"select * from oc_product_to_layout", "where product_id = :produto"}), productLayoutColumns}
    , produtoimagem{con_externo, u"produtoimagem"_s,
                    lines({"select * from oc_product_image", "where product_id = :produto"}), productImageColumns}
    , query1{con, u"query1"_s}
    , Qaux{con, u"Qaux"_s}
    , qauxbusca{con, u"qauxbusca"_s}
    , qauxlog{con, u"qauxlog"_s}
    , qauxext{con_externo, u"qauxext"_s}
{
}
// clang-format on

} // namespace vitrana
