#include "sync/imports/ReferenceLookup.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/run/ErpTextWidths.h"
#include "text/Conversions.h"

namespace vitrana {

namespace {

int firstCodigo(Query &q)
{
    q.open();
    return q.isEmpty() ? 0 : static_cast<int>(q.asInteger(QStringLiteral("codigo")));
}

} // namespace

int buscacodigo(Cad &cad, const Settings &settings, const QString &table, const QString &nameColumn,
                const QString &name, const QString &extraColumn, const QString &extraValue)
{
    Query &q = cad.qauxbusca;
    // Cut as the stored names are, so that a long name finds the row an earlier run made for it.
    const QString folded = ErpTextWidths::fit(cad.con, table, nameColumn, foldedName(name));
    const QString select = QStringLiteral("select codigo from ") + table + QStringLiteral(" where ") + nameColumn
                           + QStringLiteral(" = :nome");

    q.close();
    q.setSql(select);
    q.setParamText(QStringLiteral("nome"), folded);
    int result = firstCodigo(q);

    if (result == 0 && q.isEmpty() && (table == u"BAIRRO" || table == u"CIDADE")) {
        q.close();
        if (table == u"BAIRRO") {
            q.setSql(QStringLiteral("insert into ") + table + QStringLiteral("(empresa, ") + nameColumn
                     + QStringLiteral(")values(:empresa,:nome)"));
        } else {
            q.setSql(QStringLiteral("insert into ") + table + QStringLiteral("(empresa, ") + nameColumn + u','
                     + extraColumn + QStringLiteral(")values(:empresa,:nome,:extra)"));
            q.setParamText(QStringLiteral("extra"),
                           ErpTextWidths::fit(cad.con, table, extraColumn, foldedName(extraValue)));
        }
        q.setParamInt(QStringLiteral("empresa"), settings.empresa);
        q.setParamText(QStringLiteral("nome"), folded);
        q.execute();
        q.close();
        q.setSql(select);
        q.setParamText(QStringLiteral("nome"), folded);
        result = firstCodigo(q);
    }
    q.close();
    return result;
}

} // namespace vitrana
