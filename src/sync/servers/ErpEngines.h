#pragma once

#include <QStringList>

namespace vitrana {

class Connection;

/// The ERP's order tables (pedido, items_pedido, parcelas_pedido) whose storage engine has no
/// transactions (MyISAM, Aria, MEMORY), each as "table (ENGINE)", by name. An order's rows then
/// stay written when its transaction rolls back. Throws DbError.
QStringList nonTransactionalOrderTables(Connection &erp);

/// The warning that names those tables; empty for none.
QString nonTransactionalWarning(const QStringList &tables);

} // namespace vitrana
