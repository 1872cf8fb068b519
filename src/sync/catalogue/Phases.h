#pragma once

#include "config/Settings.h"

namespace vitrana {

class RunContext;

// The phases of a run, in run order. Each raises an error to the run when its work fails.

/// Brands to shop manufacturers with their store link.
void sendBrands(RunContext &run);
/// Groups to shop categories (OpenCart) or descriptions and links (WordPress).
void sendGroups(RunContext &run);
/// Subgroups to shop categories under their group (OpenCart) or attributes (WordPress).
void sendSubgroups(RunContext &run);
/// Units to shop weight-class descriptions.
void sendUnits(RunContext &run);
/// Products with description, catalogue row, links and placeholder image.
void sendProducts(RunContext &run);
/// Shop customers to ERP customers.
void receiveCustomers(RunContext &run);
/// The lowest shop order status the order import takes: OpenCart writes an order at the
/// checkout's confirm step with status 0, before payment; WordPress mode takes every order.
int lowestOrderStatus(ShopMode mode);
/// Shop orders to ERP sales orders with instalments and items; ends with its closing message.
void receiveOrders(RunContext &run);
/// Finished or sent ERP orders set their shop order's status, once. The run reports its errors
/// with the step's own prefix and goes on.
void atualizasituacaopedidos(RunContext &run);

} // namespace vitrana
