// The ERP's text column widths, read once per process and database, and texts folded and cut to fit them.
// Reads information_schema.columns on the ERP server (con); writes no row and logs nothing.
#include "sync/servers/ErpTextWidths.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "text/Conversions.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

const QString textWidths =
    u"select table_name as tabela, column_name as coluna, character_maximum_length as largura "
    "from information_schema.columns where table_schema = database() and character_maximum_length is not null"_s;

QString columnKey(const QString &table, const QString &column)
{
    return table.toLower() + u'.' + column.toLower();
}

/// Per ERP database (server and name): the width of each text column, by columnKey.
QHash<QString, QHash<QString, qint64>> &widthsOfDatabases()
{
    static QHash<QString, QHash<QString, qint64>> widths;
    return widths;
}

const QHash<QString, qint64> &widthsOf(Connection &erp)
{
    const ServerValues server = erp.server();
    const QString database = u"%1:%2/%3"_s.arg(server.host).arg(server.port).arg(server.database);
    auto &all = widthsOfDatabases();
    if (const auto known = all.constFind(database); known != all.cend())
        return *known;
    Query q{erp, u"qlarguras"_s, textWidths};
    q.open();
    QHash<QString, qint64> widths;
    for (q.first(); !q.eof(); q.next())
        widths.insert(columnKey(q.asString(u"tabela"_s), q.asString(u"coluna"_s)), q.asInteger(u"largura"_s));
    return all[database] = widths;
}

} // namespace

QString ErpTextWidths::fit(Connection &erp, const QString &table, const QString &column, const QString &text)
{
    const QString folded = erpText(text);
    if (folded.isEmpty())
        return folded;
    const qint64 width = widthsOf(erp).value(columnKey(table, column), -1);
    return width < 0 || folded.size() <= width ? folded : folded.left(width);
}

void setErpText(Query &statement, const QString &name, const QString &value)
{
    statement.setParamText(name, erpText(value));
}

void setErpText(Query &statement, const QString &table, const QString &column, const QString &value)
{
    statement.setParamText(column, ErpTextWidths::fit(statement.connection(), table, column, value));
}

} // namespace vitrana
