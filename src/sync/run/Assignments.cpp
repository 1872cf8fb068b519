// Assignments and ERP text binding: values for parameters, shop text folded and cut for the ERP's columns.
// Talks to the ERP server (con) for column widths; closeShopLink closes the shop link (con_externo).
#include "sync/run/Assignments.h"

#include "data/Cad.h"
#include "data/Query.h"
#include "sync/run/ErpTextWidths.h"
#include "sync/run/RunContext.h"
#include "sync/run/RunLocks.h"
#include "text/Conversions.h"

namespace vitrana {

Assignment integer(const QString &name, qint64 value)
{
    return {name, Value{value}};
}

Assignment number(const QString &name, double value)
{
    return {name, Value{value}};
}

Assignment text(const QString &name, const QString &value)
{
    return {name, Value{value}};
}

Assignment date(const QString &name, const QDate &value)
{
    return {name, Value{value}};
}

Assignment dateTime(const QString &name, const QDateTime &value)
{
    return {name, Value{value}};
}

void setErpText(Query &statement, const QString &name, const QString &value)
{
    statement.setParamText(name, erpText(value));
}

void setErpText(Query &statement, const QString &table, const QString &column, const QString &value)
{
    statement.setParamText(column, ErpTextWidths::fit(statement.connection(), table, column, value));
}

void closeShopLink(RunContext &run)
{
    Connection &shop = run.cad.con_externo;
    if (run.lock && run.lock->heldOn(shop))
        shop.closeQueries();
    else
        shop.close();
}

} // namespace vitrana
