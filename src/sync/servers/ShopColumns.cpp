// The columns the program adds to a shop: which of them a live shop lacks, and the words that name them.
// Reads the information_schema of the shop server (con_externo); writes no row and logs nothing.
#include "sync/servers/ShopColumns.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The columns of the tables named in %1 (SQL literals of ours).
const QString tableColumns = u"select TABLE_NAME as tabela, COLUMN_NAME as coluna from information_schema.COLUMNS "
                             "where TABLE_SCHEMA = database() and TABLE_NAME in (%1)"_s;

/// A table or column name as the server may spell it back (a server that folds table names).
QString folded(const QString &table, const QString &column)
{
    return table.toLower() + u'.' + column.toLower();
}

} // namespace

QList<ShopColumn> programShopColumns()
{
    return {
        {u"oc_manufacturer"_s, u"marca"_s},          {u"oc_weight_class_description"_s, u"unidade"_s},
        {u"oc_category_description"_s, u"grupo"_s},  {u"oc_category_description"_s, u"subgrupo"_s},
        {u"oc_attribute"_s, u"subgrupo"_s},          {u"oc_product"_s, u"produto"_s},
        {u"oc_product_description"_s, u"produto"_s}, {u"oc_customer"_s, u"cliente"_s},
        {u"oc_customer"_s, u"sincronizado"_s},       {u"oc_order"_s, u"sincronizado"_s},
    };
}

QList<ShopColumn> missingShopColumns(Connection &shop)
{
    const QList<ShopColumn> columns = programShopColumns();
    QStringList tables;
    for (const ShopColumn &c : columns)
        if (!tables.contains(u'\'' + c.table + u'\''))
            tables << u'\'' + c.table + u'\'';
    Query q{shop, u"qcolunasloja"_s, tableColumns.arg(tables.join(u", "_s))};
    q.open();
    QSet<QString> presentTables;
    QSet<QString> present;
    for (q.first(); !q.eof(); q.next()) {
        presentTables.insert(q.asString(u"tabela"_s).toLower());
        present.insert(folded(q.asString(u"tabela"_s), q.asString(u"coluna"_s)));
    }
    q.close();
    QList<ShopColumn> missing;
    for (const ShopColumn &c : columns)
        if (presentTables.contains(c.table.toLower()) && !present.contains(folded(c.table, c.column)))
            missing << c;
    return missing;
}

QString missingShopColumnsText(const QList<ShopColumn> &missing)
{
    if (missing.isEmpty())
        return {};
    QStringList names;
    for (const ShopColumn &c : missing)
        names << c.table + u'.' + c.column;
    return (missing.size() == 1 ? u"a loja não tem a coluna %1: aplique db/shop-columns.sql"_s
                                : u"a loja não tem as colunas %1: aplique db/shop-columns.sql"_s)
        .arg(names.join(u", "_s));
}

bool namesMissingColumn(const QString &serverText, const QList<ShopColumn> &missing)
{
    for (const ShopColumn &c : missing)
        if (serverText.contains(u'\'' + c.column + u'\'', Qt::CaseInsensitive)
            || serverText.contains(u'.' + c.column + u'\'', Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace vitrana
