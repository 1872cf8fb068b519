#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vitrana {

class Cad;
class RunContext;

/// The shop's codes of zones (the state of a Brazilian address) for the orders of one page of the
/// order import. Read ahead, the codes of every zone the page's orders name are read in one
/// statement when an order first asks for one (when it first makes a customer of its own); row by
/// row, the reference that reading ahead is compared with, the shop is asked for each zone.
class ZoneCodes
{
public:
    /// @param rowByRow each lookup asks the shop for its one zone.
    ZoneCodes(Cad &cad, bool rowByRow);

    /// The zones the next lookups may ask for, in place of those before; what was read for those
    /// goes. Nothing row by row.
    void expect(QList<qint64> zoneIds);
    /// The shop's code of zone @p zoneId; empty for an unknown zone. Throws what the database
    /// throws.
    QString code(qint64 zoneId);

private:
    Cad &m_cad;
    bool m_rowByRow;
    QList<qint64> m_zoneIds;
    std::optional<QHash<qint64, QString>> m_codes;
};

/// The ERP customer of the current shop order (the current row of `qpedidos`), with `opcao`
/// "CLIENTE" in every case, by the rule of erpCustomersOf (the lowest code where several qualify):
/// 1. an order of a shop customer (`customer_id` above 0) goes to the ERP customer linked to it
///    through `id_internet`, when there is one;
/// 2. otherwise (a guest, or a shop customer the customer import has not linked) to the person
///    the order names: with a CPF in the order's `custom_field` (member "3"), the first ERP customer
///    holding that CPF (masked or as digits), and no other; without one, the ERP customer the
///    e-mail rule of erpCustomersOf finds;
/// 3. otherwise to a new ERP customer made from the order's own name, e-mail, telephone, fax,
///    payment address and CPF, with the reference lookups of the customer import, and with
///    `id_internet` the order's `customer_id`: 0 for a guest, which no shop customer's id equals,
///    so rule 1 never hands a guest's customer to a registered one. ERP customers holding the
///    e-mail that the rule did not take are named in the log. In a dry run, a customer the run
///    already plans for the same person stands for it, as the real run would find it written.
/// Never 0 and never someone else's customer. Runs inside the order's transaction, so a new
/// customer goes with its order. @p zones tells the state of the payment address. Throws what the
/// database or the custom field reading throws.
int orderCustomer(RunContext &run, ZoneCodes &zones);

} // namespace vitrana
