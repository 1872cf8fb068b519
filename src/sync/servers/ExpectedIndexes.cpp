// The expected indexes: the columns runs find rows by, which of them a database leaves without one, the warning.
// Reads the information_schema of the ERP server (con) or the shop's (con_externo); writes no row, logs nothing.
#include "sync/servers/ExpectedIndexes.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// Each expected column that exists (indexada 0), the first column of every index (1), and the
/// first two columns of every index as "first,second" (2), of the tables named in %1 (SQL literals
/// of ours).
const QString indexedColumns =
    u"select TABLE_NAME as tabela, COLUMN_NAME as coluna, 0 as indexada from information_schema.COLUMNS "
    "where TABLE_SCHEMA = database() and TABLE_NAME in (%1) "
    "union all "
    "select TABLE_NAME, COLUMN_NAME, 1 from information_schema.STATISTICS "
    "where TABLE_SCHEMA = database() and TABLE_NAME in (%1) and SEQ_IN_INDEX = 1 "
    "union all "
    "select a.TABLE_NAME, concat(a.COLUMN_NAME, ',', b.COLUMN_NAME), 2 from information_schema.STATISTICS a "
    "join information_schema.STATISTICS b on b.TABLE_SCHEMA = a.TABLE_SCHEMA and b.TABLE_NAME = a.TABLE_NAME "
    "and b.INDEX_NAME = a.INDEX_NAME and b.SEQ_IN_INDEX = 2 "
    "where a.TABLE_SCHEMA = database() and a.TABLE_NAME in (%1) and a.SEQ_IN_INDEX = 1"_s;

/// The index on @p column of @p table, named after both; @p columns, when given, are the index's
/// own (@p column first).
ExpectedIndex expected(IndexSide side, const char *table, const char *column, bool flag, const char *columns = nullptr)
{
    const QString t = QString::fromLatin1(table);
    const QString c = QString::fromLatin1(column);
    return {side, t, c, (t + u'_' + c).toLower(), columns ? QString::fromLatin1(columns) : c, flag, QString{}};
}

ExpectedIndex erpFlag(const char *table, const char *columns = nullptr)
{
    return expected(IndexSide::Erp, table, "sincronizado", true, columns);
}

ExpectedIndex erpLookup(const char *table, const char *column)
{
    return expected(IndexSide::Erp, table, column, false);
}

ExpectedIndex shopIndex(const char *table, const char *column, bool flag)
{
    return expected(IndexSide::Shop, table, column, flag);
}

/// A shop index whose list reads a range of @p second after an equal @p column: an index that
/// begins with @p column alone does not serve it.
ExpectedIndex shopRange(const char *table, const char *column, const char *second)
{
    ExpectedIndex index = expected(IndexSide::Shop, table, column, true);
    index.second = QString::fromLatin1(second);
    index.columns = index.column + u", "_s + index.second;
    return index;
}

/// A table or column name as the server may spell it back (a server that folds table names to
/// lower case, columns compared as the server compares them).
QString folded(const QString &table, const QString &column)
{
    return table.toLower() + u'.' + column.toLower();
}

} // namespace

QString ExpectedIndex::statement() const
{
    return u"CREATE INDEX %1 ON %2 (%3)"_s.arg(name, table, columns);
}

QList<ExpectedIndex> expectedIndexes(IndexSide side)
{
    if (side == IndexSide::Erp)
        return {
            erpFlag("marca"),
            erpFlag("unidade"),
            erpFlag("grupo"),
            erpFlag("subgrupo"),
            erpFlag("produto"),
            erpFlag("items_tabela"),
            // The status push reads the shop's orders not yet pushed; the ERP's own orders keep a
            // 0 there for ever, and the second column passes them by.
            erpFlag("pedido", "sincronizado, id_integracao"),
            erpLookup("pedido", "id_integracao"),
            erpLookup("cliente", "id_internet"),
            erpLookup("cliente", "cpf"),
            erpLookup("cliente", "email"),
            erpLookup("items_pedido", "pedido"),
            erpLookup("parcelas_pedido", "pedido"),
            erpLookup("items_condicao", "condicao"),
            erpLookup("est_items", "produto"),
            erpLookup("BAIRRO", "NOME"),
            erpLookup("CIDADE", "NOME"),
            erpLookup("PAIS", "NOME"),
        };
    return {
        // The order list starts at PEDIDOS_DESDE: the orders placed before it stay "N" for good, and
        // the second column passes them by.
        shopIndex("oc_customer", "sincronizado", true), shopRange("oc_order", "sincronizado", "date_added"),
        shopIndex("oc_address", "customer_id", false),  shopIndex("oc_order_product", "order_id", false),
        shopIndex("oc_order_total", "order_id", false), shopIndex("oc_order_history", "order_id", false),
    };
}

QList<ExpectedIndex> missingIndexes(Connection &connection, IndexSide side)
{
    const QList<ExpectedIndex> expected = expectedIndexes(side);
    QStringList tables;
    for (const ExpectedIndex &index : expected)
        if (!tables.contains(u'\'' + index.table + u'\''))
            tables << u'\'' + index.table + u'\'';
    Query q{connection, u"qindices"_s, indexedColumns.arg(tables.join(u", "_s))};
    q.open();
    QSet<QString> present;
    QSet<QString> indexed;
    QSet<QString> pairs;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 kind = q.asInteger(u"indexada"_s);
        (kind == 0   ? present
         : kind == 1 ? indexed
                     : pairs)
            .insert(folded(q.asString(u"tabela"_s), q.asString(u"coluna"_s)));
    }
    q.close();
    QList<ExpectedIndex> missing;
    for (const ExpectedIndex &index : expected) {
        const QString column = folded(index.table, index.column);
        const bool served = index.second.isEmpty()
                                ? indexed.contains(column)
                                : pairs.contains(folded(index.table, index.column + u',' + index.second));
        if (present.contains(column) && !served)
            missing << index;
    }
    return missing;
}

QString missingIndexWarning(const ExpectedIndex &index)
{
    const QString why = index.flag ? u"cada sincronização lê a tabela inteira para achar o que mudou"_s
                                   : u"cada linha sincronizada lê a tabela inteira para achar a sua"_s;
    return u"Coluna sem índice no banco %1: %2.%3; %4. Para criar o índice: %5;"_s.arg(index.side == IndexSide::Erp
                                                                                           ? u"do ERP"_s
                                                                                           : u"da loja"_s,
                                                                                       index.table, index.column, why,
                                                                                       index.statement());
}

QString missingIndexesLine(qsizetype erp, qsizetype shop)
{
    if (erp + shop == 0)
        return {};
    QStringList where;
    if (erp > 0)
        where << u"%1 no banco do ERP"_s.arg(erp);
    if (shop > 0)
        where << u"%1 no da loja"_s.arg(shop);
    return u"Faltam %1 índices recomendados (%2): as sincronizações leem tabelas inteiras para achar o que "
           "procuram. O --status lista cada um com o comando que o cria; db/erp-indexes.sql e "
           "db/shop-indexes.sql criam todos"_s.arg(erp + shop)
               .arg(where.join(u", "_s));
}

} // namespace vitrana
