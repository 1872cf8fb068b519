#pragma once

#include "config/Settings.h"

namespace vitrana {

class RunContext;

// The import phases of a run (shop to ERP) and the status push back, in run order, after the
// catalogue's. Each raises an error to the run when its work fails.

/// Shop customers to ERP customers.
void receiveCustomers(RunContext &run);
/// Shop orders to ERP sales orders with instalments and items; ends with its closing message.
void receiveOrders(RunContext &run);
/// Finished or sent ERP orders set their shop order's status, once. The run reports its errors
/// with the step's own prefix and goes on.
void atualizasituacaopedidos(RunContext &run);

} // namespace vitrana
