#pragma once

#include "sync/imports/OrderTerms.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace vitrana {

class Cad;
class ReadAhead;
class RunContext;

// The ERP rows of one imported shop order: the sales order (pedido), its instalments
// (parcelas_pedido) and its items (items_pedido). They are written inside the order's
// transaction, so none of them yields to the window; each throws what the database throws.

/// Writes the ERP sales order of the current shop order (the current row of `qpedidos`) with
/// @p terms, @p totals and the ERP customer @p cliente; returns the code the ERP gave it.
int insertOrder(RunContext &run, const Terms &terms, const Totals &totals, int cliente);
/// Writes @p parcels as the instalments of ERP order @p pedido, numbered from 1 in their order.
void insertInstalments(Cad &cad, int pedido, const QList<Instalment> &parcels);
/// Writes one item of ERP order @p pedido per product line of shop order @p orderId, which
/// @p items opens into `qitens`, a product the ERP lacks included; returns the lines' products in
/// their order.
QList<qint64> insertItems(RunContext &run, int pedido, qint64 orderId, ReadAhead &items);
/// The warnings for the log of shop order @p orderId whose item lines name @p products, of which
/// the ERP has @p known: an order without items, or each product the ERP lacks, once.
QStringList itemWarnings(qint64 orderId, const QList<qint64> &products, const QSet<qint64> &known);

/// Deletes what was written for the new ERP order @p pedido, whose transaction rolled back
/// nothing on tables without transactions. The customer made for it stays: its CPF or e-mail
/// finds it again. Never throws: what stays is named by the next run (requireWholeOrder).
void undoOrder(RunContext &run, int pedido);

/// On an ERP without transactions a kill mid-order leaves part of it: the ERP order @p codigo that
/// the recognition found for shop order @p orderId counts as imported only with as many items as
/// the shop order has (@p items opens them into `qitens`). Throws Error naming it otherwise; it is
/// left for the operator, never deleted, as it may be an order the ERP has worked on since.
void requireWholeOrder(RunContext &run, qint64 orderId, qint64 codigo, ReadAhead &items);

} // namespace vitrana
