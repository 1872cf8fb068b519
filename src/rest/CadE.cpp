// The REST data module cad_e: the client, the order and product requests, their responses and in-memory tables.
// Talks to the WooCommerce REST API of the shop (WC_URL).
#include "rest/CadE.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Turns a list of UTF-16 literals into a QStringList, with room reserved up front.
QStringList names(std::initializer_list<const char16_t *> list)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(list.size()));
    for (const char16_t *name : list)
        result.append(QString::fromUtf16(name));
    return result;
}

// The fields of the in-memory order table, as the shop's order objects name them.
const QStringList pedidoFields = names({
    u"id",
    u"parent_id",
    u"number",
    u"order_key",
    u"created_via",
    u"version",
    u"status",
    u"currency",
    u"date_created",
    u"date_created_gmt",
    u"date_modified",
    u"date_modified_gmt",
    u"discount_total",
    u"discount_tax",
    u"shipping_total",
    u"shipping_tax",
    u"cart_tax",
    u"total",
    u"total_tax",
    u"prices_include_tax",
    u"customer_id",
    u"customer_ip_address",
    u"customer_user_agent",
    u"customer_note",
    u"billing",
    u"shipping",
    u"payment_method",
    u"payment_method_title",
    u"transaction_id",
    u"date_paid",
    u"date_paid_gmt",
    u"date_completed",
    u"date_completed_gmt",
    u"cart_hash",
    u"meta_data",
    u"line_items",
    u"tax_lines",
    u"shipping_lines",
    u"fee_lines",
    u"coupon_lines",
    u"refunds",
    u"_links",
});

// The fields of the in-memory product table.
const QStringList produtoFields = names({
    u"id",
    u"name",
    u"slug",
    u"permalink",
    u"date_created",
    u"date_created_gmt",
    u"date_modified",
    u"date_modified_gmt",
    u"type",
    u"status",
    u"featured",
    u"catalog_visibility",
    u"description",
    u"short_description",
    u"sku",
    u"price",
    u"regular_price",
    u"sale_price",
    u"date_on_sale_from",
    u"date_on_sale_from_gmt",
    u"date_on_sale_to",
    u"date_on_sale_to_gmt",
    u"price_html",
    u"on_sale",
    u"purchasable",
    u"total_sales",
    u"virtual",
    u"downloadable",
    u"downloads",
    u"download_limit",
    u"download_expiry",
    u"external_url",
    u"button_text",
    u"tax_status",
    u"tax_class",
    u"manage_stock",
    u"stock_quantity",
    u"stock_status",
    u"backorders",
    u"backorders_allowed",
    u"backordered",
    u"sold_individually",
    u"weight",
    u"dimensions",
    u"shipping_required",
    u"shipping_taxable",
    u"shipping_class",
    u"shipping_class_id",
    u"reviews_allowed",
    u"average_rating",
    u"rating_count",
    u"related_ids",
    u"upsell_ids",
    u"cross_sell_ids",
    u"parent_id",
    u"purchase_note",
    u"categories",
    u"tags",
    u"images",
    u"attributes",
    u"default_attributes",
    u"variations",
    u"grouped_products",
    u"menu_order",
    u"meta_data",
    u"_links",
});

// The fields of a product's nested attribute objects.
const QStringList atributeFields = names({u"id", u"name", u"position", u"visible", u"variation", u"options"});

} // namespace

// Binds each adapter to its in-memory table and each request to the shared client and a response.
// Both order requests start on defaultOrder and are pointed at the real order on each call.
CadE::CadE(const Settings &settings)
    : m_client{settings}
    , m_FDMempedido{u"FDMempedido"_s, pedidoFields}
    , m_FDMematualizapedido{u"FDMematualizapedido"_s, {u"status"_s}}
    , m_FDMemproduto{u"FDMemproduto"_s, produtoFields}
    , m_FDMematribute{u"FDMematribute"_s, atributeFields}
    , m_FDMemdimensions{u"FDMemdimensions"_s}
    , m_RESTRadapterpedido{m_FDMempedido}
    , m_RESTAdapteratualizapedido{m_FDMematualizapedido}
    , m_RESTadapterproduto{m_FDMemproduto}
    , m_RESTResponseatributes{m_FDMematribute, u"attributes"_s}
    , m_RESTResponsedimensions{m_FDMemdimensions, u"dimensions"_s}
    , m_requestpedido{m_client, "GET", orderResource(defaultOrder), m_RESTResponsepedido}
    , m_requestatualizaproduto{m_client, "PUT", orderResource(defaultOrder), m_RESTResponsepedido}
    , m_requestproduto{m_client, "GET", productResource, m_RESTResponseproduto}
    , m_requestincluirprod{m_client, "PUT", productsResource, m_RESTResponseproduto}
    , m_requestatualizaprod{m_client, "POST", productsResource, m_RESTResponseproduto}
{
    // The order response feeds two adapters. The product response feeds three: the product table
    // plus the nested "attributes" and "dimensions" tables.
    m_RESTResponsepedido.addAdapter(m_RESTRadapterpedido);
    m_RESTResponsepedido.addAdapter(m_RESTAdapteratualizapedido);
    m_RESTResponseproduto.addAdapter(m_RESTadapterproduto);
    m_RESTResponseproduto.addAdapter(m_RESTResponseatributes);
    m_RESTResponseproduto.addAdapter(m_RESTResponsedimensions);
}

// Order 1234 gives "wp-json/wc/v3/orders/1234", a path relative to the client.
QString CadE::orderResource(qint64 order)
{
    return u"wp-json/wc/v3/orders/%1"_s.arg(order);
}

// Fetches the order with a GET into FDMempedido, sets its status to processing in memory, then
// sends that status back with a PUT. Nothing is caught here: a failed request throws to the caller
// and leaves the remaining steps undone.
void CadE::atualizastatuspedido(qint64 order)
{
    // Both requests must point at the same order before the GET, since the PUT reuses that
    // resource.
    m_requestpedido.setResource(orderResource(order));
    m_requestatualizaproduto.setResource(orderResource(order));
    // The last run left the order adapter off; a second run must see the order again.
    m_RESTRadapterpedido.setActive(true);
    m_requestpedido.execute();

    // The row is edited and posted before the body is built, because the body reads the status
    // back from the table.
    m_FDMempedido.edit();
    m_FDMempedido.setValue(u"status"_s, u"processing"_s);
    m_FDMempedido.post();

    // Clearing the body keeps parameters from an earlier call out of this PUT.
    m_requestatualizaproduto.clearBody();
    m_requestatualizaproduto.setBodyParameter(u"status"_s, m_FDMempedido.value(u"status"_s));
    m_requestatualizaproduto.execute();

    m_RESTRadapterpedido.setActive(false);
    // Closing the table lets the next call load only the order it asks for.
    m_FDMempedido.close();
}

} // namespace vitrana
