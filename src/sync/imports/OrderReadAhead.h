#pragma once

#include "sync/imports/OrderCustomer.h"
#include "sync/imports/OrderRecognition.h"
#include "sync/imports/OrderTerms.h"
#include "sync/imports/ReadAhead.h"

#include <QList>
#include <QSet>
#include <QString>

namespace vitrana {

class RunContext;

/// An order item whose shop product the program did not make: the ERP's product of that number
/// is another one, or none.
struct ForeignItem
{
    QString name;     ///< oc_order_product.name
    qint64 productId; ///< the shop's product_id
};

/// What the import of a page of orders reads once for all of them: the shop's totals, items and
/// payment comments, which orders the ERP holds already and which of their products it has, and
/// the payment conditions with their lines (terms). Over a remote shop link the three shop reads of
/// each order become three per page. Row by row (the reference it is compared with), each order
/// reads its own with statements of its own.
///
/// The shop rows are read after the order list, whose version of each order the flag update
/// compares: an order the shop edits after the list was read (and so after its rows were read
/// ahead) bumps its date_modified, fails that comparison and is rolled back, as it would be
/// without reading ahead.
class OrderReadAhead
{
public:
    /// @param rowByRow each order reads its own rows when it asks for them.
    OrderReadAhead(RunContext &run, bool rowByRow);

    /// Reads ahead for the orders of the page the list (`qpedidos`) holds, whose keys are @p keys:
    /// what the recognition needs for each, the rest for those of @p written, the orders that may
    /// be written; row by row, only what was read for the page before goes. Throws what the
    /// databases throw.
    void fetch(const QList<qint64> &keys, const QList<qint64> &written);

    /// What the ERP holds for the current shop order (OrderIdentities).
    Recognition recognise();
    /// What the recognition read of shop order @p orderId.
    ShopOrderSide side(qint64 orderId) const;
    /// The comment of the first history row of shop order @p orderId that names "Forma de
    /// pagamento"; empty without one.
    QString paymentComment(qint64 orderId);
    /// The totals of shop order @p orderId: "sub_total", "total" and "shipping".
    Totals totalsOf(qint64 orderId);
    /// The products the ERP has among @p products (read ahead, among all the page's items name);
    /// for no products nothing is read.
    QSet<qint64> knownProducts(const QList<qint64> &products);
    /// The items of shop order @p orderId whose shop product is not the program's: its oc_product
    /// row does not hold its product_id in `produto` (NULL, 0, another code), or is gone. Read with
    /// the page's items; row by row, with a statement of the order's own.
    QList<ForeignItem> foreignItems(qint64 orderId);

    /// The items of the page's orders, each order's opened into `qitens` when it asks.
    ReadAhead items;
    /// The states of the payment addresses, for the orders that make a customer of their own.
    ZoneCodes zones;
    /// The payment terms of the page's orders, with the conditions they read.
    OrderTerms terms;

private:
    RunContext &m_run;
    bool m_rowByRow;
    ReadAhead m_history;
    ReadAhead m_totals;
    OrderIdentities m_identities;
    /// The ERP products among those the items read ahead name.
    QSet<qint64> m_products;
};

} // namespace vitrana
