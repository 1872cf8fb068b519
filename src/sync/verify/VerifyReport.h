#pragma once

#include "data/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

/// What a verification found: per kind of row the rows in step and those that differ, the shop
/// rows whose ERP row is gone (orphans), and whether a link failed it.
struct VerifyReport
{
    /// One column the shop holds differently from what the next upload would write.
    struct Column
    {
        QString table;
        QString name;
        Value shop;
        Value expected;
    };

    /// One row that differs, or one orphan.
    struct Row
    {
        std::optional<qint64> erp;  ///< the ERP code, when there is one
        std::optional<qint64> shop; ///< the shop id, when there is one
        /// What is wrong, for rows that are not compared column by column (orders, customers,
        /// status pushes, orphans); empty for a catalogue row.
        QString problem;
        QStringList missingTables; ///< shop tables that lack the row
        QList<Column> columns;     ///< columns that differ in shop rows present
    };

    /// One kind of row: `brands`, `units`, `groups`, `subgroups`, `products`, `orders`,
    /// `customers` or `status_pushes`.
    struct Kind
    {
        QString name;
        int inStep{0};
        int differ{0};
        QList<Row> rows; ///< every row that differs, in key order
    };

    QList<Kind> kinds;
    /// Orphans, each with the kind it belongs to in `problem`'s place: never deleted, and they do
    /// not make the shop out of step.
    struct Orphan
    {
        QString kind;
        QString table; ///< the shop table that holds it
        Row row;
    };
    QList<Orphan> orphans;

    /// The log lines of the imported orders the shop has cancelled since, each once (listed among
    /// the orders and the status pushes that differ).
    QStringList shopCancellations;

    /// Shop orders the import leaves out, counted apart: an order flagged as imported that the ERP
    /// lacks is not missing when the import would not take it, and the other languages' orders
    /// still waiting from before every language was taken are counted here too.
    struct OrdersApart
    {
        int beforeStart{0};   ///< flagged, placed before PEDIDOS_DESDE
        int otherLanguage{0}; ///< flagged or waiting, another language's from before the moment
        int ignoredStatus{0}; ///< flagged, in a status SITUACOES_IGNORADAS leaves out
    };
    OrdersApart ordersApart;

    /// Set when a link or a statement failed and the comparison could not be finished.
    std::optional<QString> error;

    /// True when every kind is in step and nothing failed.
    bool inStep() const;
    /// The operator's word for a kind ("produtos" for `products`).
    static QString label(const QString &kind);
    /// The kind named @p name, or nullptr.
    const Kind *kind(const QString &name) const;
};

} // namespace vitrana
