#pragma once

#include <QHash>
#include <QString>

namespace vitrana {

class Cad;
struct Settings;

/// The codes reference lookups gave, by table and folded name, for lookups that ask again within
/// a page of customers: a neighbourhood or city named by many customers costs one lookup.
using ReferenceCodes = QHash<QString, int>;

/// The `codigo` of the ERP reference row (neighbourhood, city, country) whose name column holds
/// the folded form of @p name, creating the row first when @p table is "BAIRRO" or "CIDADE" (with
/// the configured company and, for a city, @p extraColumn = folded @p extraValue). 0 when there is
/// no such row and none is created. Table and column names come from the code, never from outside;
/// every value is bound. Throws what the database throws.
///
/// With @p known, a name looked up before is answered from it and a new answer is kept in it,
/// but only outside a transaction on the ERP link: a row found or made inside one may go with
/// its rollback.
int buscacodigo(Cad &cad, const Settings &settings, const QString &table, const QString &nameColumn,
                const QString &name, const QString &extraColumn = {}, const QString &extraValue = {},
                ReferenceCodes *known = nullptr);

} // namespace vitrana
