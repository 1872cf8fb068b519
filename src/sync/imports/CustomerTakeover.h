#pragma once

#include <optional>

namespace vitrana {

class Cad;
class ChangePlan;
class Connection;
class Query;
struct Settings;

/// Assigns the parameters of the shop's customer list (Cad::qcliente_externo's text) as the customer
/// import does; the list is closed.
void assignCustomerListParams(Query &list, const Settings &settings);

/// The ERP customers @p plan would give the shop's address or phones: its updates of customers on
/// @p erp that change one of shopDetailColumns(), each customer once.
int plannedDetailTakers(const ChangePlan &plan, const Connection &erp);

/// Before the first customer import (no shop customer flagged "S"), how many ERP customers the
/// import would give the shop's address or phones: the shop customers waiting whom the one rule
/// (erpCustomersOf) finds in the ERP and whose main address, when it has a street, or a phone the
/// shop gives differs from what the ERP holds. Nothing once a customer has been imported. A page
/// of customers costs one statement on the shop and at most four on the ERP. Throws what the
/// databases throw.
std::optional<int> detailTakersBeforeFirstImport(Cad &cad, const Settings &settings);

} // namespace vitrana
