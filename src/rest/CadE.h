#pragma once

#include "rest/MemTable.h"
#include "rest/RestAdapter.h"
#include "rest/RestClient.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"

namespace vitrana {

struct Settings;

/// The WooCommerce REST data module: one client, the order and product requests, their
/// responses and the in-memory tables the answers fill. Lives as long as the program.
class CadE
{
public:
    /// The order atualizastatuspedido() changes unless told another.
    static constexpr qint64 defaultOrder{233};
    /// The REST resource of one shop order.
    static QString orderResource(qint64 order);
    static constexpr QLatin1String productResource{"wp-json/wc/v3/products/176"};
    static constexpr QLatin1String productsResource{"wp-json/wc/v3/products"};

    /// @param settings the live settings; the shop address and keys are read from them at each
    ///        request. Must outlive the module.
    explicit CadE(const Settings &settings);

    /// Reads the shop order @p order and sets its status to "processing" on the live shop: GET the order (reloading
    /// FDMempedido and FDMematualizapedido), set status "processing" in FDMempedido, PUT it as the
    /// form parameter status, then empty and close FDMempedido. Afterwards FDMematualizapedido holds
    /// the status the shop returned. Throws vitrana::Error (see RestClient::execute) at the first
    /// failing step; an error answer to the GET means the PUT is never sent.
    void atualizastatuspedido(qint64 order = defaultOrder);

    RestClient &client() { return m_client; }

    RestRequest &requestpedido() { return m_requestpedido; }
    RestRequest &requestatualizaproduto() { return m_requestatualizaproduto; }
    RestRequest &requestproduto() { return m_requestproduto; }
    RestRequest &requestincluirprod() { return m_requestincluirprod; }
    RestRequest &requestatualizaprod() { return m_requestatualizaprod; }

    RestResponse &RESTResponsepedido() { return m_RESTResponsepedido; }
    RestResponse &RESTResponseproduto() { return m_RESTResponseproduto; }

    RestAdapter &RESTRadapterpedido() { return m_RESTRadapterpedido; }
    RestAdapter &RESTAdapteratualizapedido() { return m_RESTAdapteratualizapedido; }
    RestAdapter &RESTadapterproduto() { return m_RESTadapterproduto; }
    RestAdapter &RESTResponseatributes() { return m_RESTResponseatributes; }
    RestAdapter &RESTResponsedimensions() { return m_RESTResponsedimensions; }

    MemTable &FDMempedido() { return m_FDMempedido; }
    MemTable &FDMematualizapedido() { return m_FDMematualizapedido; }
    MemTable &FDMemproduto() { return m_FDMemproduto; }
    MemTable &FDMematribute() { return m_FDMematribute; }
    MemTable &FDMemdimensions() { return m_FDMemdimensions; }

private:
    RestClient m_client;

    MemTable m_FDMempedido;
    MemTable m_FDMematualizapedido;
    MemTable m_FDMemproduto;
    MemTable m_FDMematribute;
    MemTable m_FDMemdimensions;

    RestAdapter m_RESTRadapterpedido;
    RestAdapter m_RESTAdapteratualizapedido;
    RestAdapter m_RESTadapterproduto;
    RestAdapter m_RESTResponseatributes;
    RestAdapter m_RESTResponsedimensions;

    RestResponse m_RESTResponsepedido;
    RestResponse m_RESTResponseproduto;

    RestRequest m_requestpedido;
    RestRequest m_requestatualizaproduto;
    RestRequest m_requestproduto;
    RestRequest m_requestincluirprod;
    RestRequest m_requestatualizaprod;
};

} // namespace vitrana
