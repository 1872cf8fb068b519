#pragma once

#include "sync/run/OrderStartQuestion.h"

#include <QDateTime>

#include <functional>

namespace vitrana {

class Cad;
class Connection;
struct Settings;

/// How the order import stands with PEDIDOS_DESDE.
struct OrderStartStanding
{
    enum class Kind {
        Set,            ///< PEDIDOS_DESDE says where the import starts (or TUDO)
        Imported,       ///< empty, on an installation that has imported: the import goes on as it always has
        NothingWaiting, ///< empty, nothing imported yet, and no order waits
        Unanswered,     ///< empty, nothing imported yet, and orders wait: a run may not start
    };
    Kind kind{Kind::Set};
    OrderStartQuestion question; ///< what to ask, when Unanswered

    bool operator==(const OrderStartStanding &) const = default;
};

/// The shop orders an import would take, ignoring PEDIDOS_DESDE: flagged "N", placed (status 1 or
/// more) and not in SITUACOES_IGNORADAS, whatever their language.
struct WaitingOrders
{
    int count{0};
    QDateTime oldest; ///< date_added of the oldest, as the shop stores it; invalid when none waits
};

/// Reads the shop link (con_externo).
WaitingOrders waitingOrders(Connection &shop, const Settings &settings);

/// Whether the ERP holds an order of its company (EMPRESA) and import user (USUARIO_IMPORTACAO)
/// that names a shop order: one indexed row looked for. Reads the ERP link.
bool erpHoldsImportedOrder(Cad &cad, const Settings &settings);

/// Whether the databases hold an order this installation imported: a shop order flagged "S", or an
/// ERP order of its company (EMPRESA) and import user (USUARIO_IMPORTACAO) that names a shop order.
/// One indexed row looked for on each side. Reads both links.
bool databasesHoldImportedOrder(Cad &cad, const Settings &settings);

/// Where the import stands. A set PEDIDOS_DESDE reads nothing. An empty one asks @p historyImported
/// first (the local history: a run went through the order phase), then the databases
/// (databasesHoldImportedOrder), and only on an installation that has imported nothing counts the
/// waiting orders and reads the shop server's clock. Both links must be open; a read that fails
/// throws, and an unusable PEDIDOS_DESDE throws ConversionError.
OrderStartStanding orderStartStanding(Cad &cad, const Settings &settings, const std::function<bool()> &historyImported);

/// The one line `--status` gives an installation that has imported and leaves PEDIDOS_DESDE empty.
QString orderStartSuggestion();

} // namespace vitrana
