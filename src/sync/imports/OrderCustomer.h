#pragma once

#include <QString>

#include <functional>

namespace vitrana {

class RunContext;

/// The shop's code of a zone (the state of a Brazilian address); empty for an unknown zone.
using ZoneCodeOf = std::function<QString(qint64 zoneId)>;

/// The ERP customer of the current shop order (the current row of `qpedidos`), with `opcao`
/// "CLIENTE" in every case:
/// 1. an order of a shop customer (`customer_id` above 0) goes to the ERP customer linked to it
///    through `id_internet`, when there is one;
/// 2. otherwise (a guest, or a shop customer the customer import has not linked) to the person
///    the order names: with a CPF in the order's `custom_field` (member "3"), the first ERP customer
///    holding that CPF, and no other; without one, the first holding the order's e-mail;
/// 3. otherwise to a new ERP customer made from the order's own name, e-mail, telephone, fax,
///    payment address and CPF, with the reference lookups of the customer import, and with
///    `id_internet` the order's `customer_id`: 0 for a guest, which no shop customer's id equals,
///    so rule 1 never hands a guest's customer to a registered one.
/// Never 0 and never someone else's customer. Runs inside the order's transaction, so a new
/// customer goes with its order. @p zoneCodeOf, when given, tells the state of the payment address
/// (zone codes read ahead); otherwise the shop is asked. Throws what the database or the custom
/// field reading throws.
int orderCustomer(RunContext &run, const ZoneCodeOf &zoneCodeOf = {});

} // namespace vitrana
