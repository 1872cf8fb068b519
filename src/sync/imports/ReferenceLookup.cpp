// The reference lookup-or-insert: the code of an ERP neighbourhood, city or country by its folded name.
// Talks to the ERP server (con).
#include "sync/imports/ReferenceLookup.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/servers/ErpTextWidths.h"
#include "text/Conversions.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

int firstCodigo(Query &q)
{
    q.open();
    return q.isEmpty() ? 0 : static_cast<int>(q.asInteger(u"codigo"_s));
}

} // namespace

int buscacodigo(Cad &cad, const Settings &settings, const QString &table, const QString &nameColumn,
                const QString &name, const QString &extraColumn, const QString &extraValue, ReferenceCodes *known)
{
    Query &q = cad.qauxbusca;
    // Cut as the stored names are, so that a long name finds the row an earlier run made for it.
    const QString folded = ErpTextWidths::fit(cad.con, table, nameColumn, foldedName(name));
    if (known && cad.con.inTransaction())
        known = nullptr;
    const QString key = table + u'\x1f' + folded;
    if (known) {
        if (const auto it = known->constFind(key); it != known->cend())
            return *it;
    }
    const QString select = u"select codigo from "_s + table + u" where "_s + nameColumn + u" = :nome"_s;

    q.close();
    q.setSql(select);
    q.setParamText(u"nome"_s, folded);
    int result = firstCodigo(q);

    if (result == 0 && q.isEmpty() && (table == u"BAIRRO" || table == u"CIDADE")) {
        q.close();
        if (table == u"BAIRRO") {
            q.setSql(u"insert into "_s + table + u"(empresa, "_s + nameColumn + u")values(:empresa,:nome)"_s);
        } else {
            q.setSql(u"insert into "_s + table + u"(empresa, "_s + nameColumn + u',' + extraColumn
                     + u")values(:empresa,:nome,:extra)"_s);
            q.setParamText(u"extra"_s, ErpTextWidths::fit(cad.con, table, extraColumn, foldedName(extraValue)));
        }
        q.setParamInt(u"empresa"_s, settings.empresa);
        q.setParamText(u"nome"_s, folded);
        q.execute();
        q.close();
        q.setSql(select);
        q.setParamText(u"nome"_s, folded);
        result = firstCodigo(q);
    }
    q.close();
    if (known)
        known->insert(key, result);
    return result;
}

} // namespace vitrana
