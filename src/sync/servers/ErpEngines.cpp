// The ERP's order tables without transactions: which of pedido, items_pedido and parcelas_pedido, and the warning.
// Reads the information_schema of the ERP server (con); writes no row and logs nothing: its caller says it.
#include "sync/servers/ErpEngines.h"

#include "data/Connection.h"
#include "data/Query.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// ENGINES says whether an engine has transactions; a table the login cannot see is not listed.
const QString orderTablesWithoutTransactions =
    u"select t.TABLE_NAME as tabela, t.ENGINE as motor from information_schema.TABLES t "
    "join information_schema.ENGINES e on e.ENGINE = t.ENGINE where t.TABLE_SCHEMA = database() "
    "and t.TABLE_NAME in ('pedido', 'items_pedido', 'parcelas_pedido') and e.TRANSACTIONS <> 'YES' "
    "order by t.TABLE_NAME"_s;

} // namespace

QStringList nonTransactionalOrderTables(Connection &erp)
{
    Query q{erp, u"qmotores"_s, orderTablesWithoutTransactions};
    q.open();
    QStringList tables;
    for (q.first(); !q.eof(); q.next())
        tables << u"%1 (%2)"_s.arg(q.asString(u"tabela"_s), q.asString(u"motor"_s));
    q.close();
    return tables;
}

QString nonTransactionalWarning(const QStringList &tables)
{
    if (tables.isEmpty())
        return {};
    return u"Tabelas de pedidos do ERP sem transações: %1. O que um pedido que falha deixou gravado é apagado, "
           "e um pedido já importado só é reconhecido com todos os seus itens"_s.arg(tables.join(u", "_s));
}

} // namespace vitrana
