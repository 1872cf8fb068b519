#pragma once

#include <QList>
#include <QString>

namespace vitrana {

class Connection;

/// A column the program adds to a shop's table: an ERP code of the rows it uploads, the ERP
/// customer of a shop customer, or an import flag. db/shop.sql has them all; db/shop-columns.sql
/// adds them to a live shop.
struct ShopColumn
{
    QString table;
    QString column;
    friend bool operator==(const ShopColumn &, const ShopColumn &) = default;
};

/// Every column the program adds to the shop, in the order db/shop-columns.sql adds them.
QList<ShopColumn> programShopColumns();

/// The program's columns that the shop on @p shop lacks, in that order. A table the shop lacks
/// altogether is left out: the statements that read it name it already. One statement, on
/// information_schema; throws DbError.
QList<ShopColumn> missingShopColumns(Connection &shop);

/// "a loja não tem a coluna oc_order.sincronizado: aplique db/shop-columns.sql" (or "as colunas
/// ..., ..." for several); empty for none.
QString missingShopColumnsText(const QList<ShopColumn> &missing);

/// Whether @p serverText, an error of the shop's server, is about one of @p missing (the server
/// quotes the unknown column's name).
bool namesMissingColumn(const QString &serverText, const QList<ShopColumn> &missing);

} // namespace vitrana
