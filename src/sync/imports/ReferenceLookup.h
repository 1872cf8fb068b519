#pragma once

#include <QString>

namespace vitrana {

class Cad;
struct Settings;

/// The `codigo` of the ERP reference row (neighbourhood, city, country) whose name column holds
/// the folded form of @p name, creating the row first when @p table is "BAIRRO" or "CIDADE" (with
/// the configured company and, for a city, @p extraColumn = folded @p extraValue). 0 when there is
/// no such row and none is created. Table and column names come from the code, never from outside;
/// every value is bound. Throws what the database throws.
int buscacodigo(Cad &cad, const Settings &settings, const QString &table, const QString &nameColumn,
                const QString &name, const QString &extraColumn = {}, const QString &extraValue = {});

} // namespace vitrana
