#pragma once

#include "data/Connection.h"
#include "data/Query.h"

namespace vitrana {

/// The data module: both connections and every named query of the system, for the life of the
/// program. Neither connection is opened here; the first query that needs one opens it.
///
/// Fixed queries carry their column lists, so a table that lacks a column the system reads fails
/// when the query opens, naming the column.
class Cad
{
public:
    Cad();
    Cad(const Cad &) = delete;
    Cad &operator=(const Cad &) = delete;

    /// Session set-up of the ERP link: the server's sql_mode without ANSI_QUOTES, so that the
    /// double-quoted literals of our statements stay strings; autocommit on, whatever the server's
    /// default, so that a statement outside a transaction is committed by itself.
    static QString erpSessionInit();
    /// Session set-up of the shop link: the sql_mode the shop software itself uses, which accepts
    /// rows that leave NOT NULL columns out; autocommit on, as for the ERP link.
    static QString shopSessionInit();

    Connection con;
    Connection con_externo;

    // ERP, fixed texts
    Query qparametros;
    Query qmarca;
    Query qunidade;
    Query qgrupo;
    Query qsubgrupo;
    Query qproduto;
    Query qsituacaopedidos;
    Query qcondicoes;

    // Shop, lists to import
    Query qcliente_externo;
    Query qendereco;
    /// The orders to import, bound as OrderFilter::params() gives them: placed at or after `desde`;
    /// of status `situacaominima` or above (1 leaves out the checkouts written before they are
    /// placed, with status 0); in none of the statuses `ignoradas` (ids separated by commas) unless
    /// placed at or after `recentes`; in language `linguagem` or placed at or after `outrosidiomas`.
    Query qpedidos;
    Query qtotais;
    Query qitens;
    Query qpagamentoexterno;

    // Shop, write targets of the keyed upsert
    Query marca_externo;
    Query marcavinculo;
    Query unidadeexterno;
    Query grupo_subgrupo_externo;
    Query grupo_layout;
    Query grupo_store;
    Query grupo_path;
    Query grupovinculo;
    Query qvinculoexterno;
    Query produtoexterno;
    Query produtoexternodados;
    Query produtostore;
    Query produtocategoria;
    Query produtolayout;
    Query produtoimagem;

    // Scratch queries: their users set the text.
    Query query1;
    Query Qaux;
    Query qauxbusca;
    Query qauxlog;
    Query qauxext;
};

} // namespace vitrana
