#pragma once

#include <QList>
#include <QString>

namespace vitrana {

class Connection;

/// A person of the shop (a shop order's, or a shop customer's) as the ERP's customers are looked up
/// for them.
struct ShopPerson
{
    qint64 customerId{0}; ///< the shop's customer_id; 0 for a guest
    QString cpf;          ///< the CPF as the ERP stores it; empty when the shop gives no digits of one
    QString email;        ///< the e-mail as the ERP stores it; empty without one
};

/// The person a shop row names: its customer_id, the CPF of its custom field (member "3") and its
/// e-mail, the texts folded and cut to the ERP's columns as the customer rows are written. Throws
/// ConversionError for a custom field that cannot be read.
ShopPerson shopPerson(Connection &erp, qint64 customerId, const QString &customField, const QString &email);

/// The one rule that finds a shop person's ERP customers (`opcao` "CLIENTE"): those linked to the
/// shop customer through `id_internet`; without one, those holding the person's CPF and no other;
/// without a CPF, those holding the e-mail. Each person's customers come lowest code first, none
/// when the rule finds none. The ERP is asked at most three statements for every thousand persons.
/// Throws what the database throws.
QList<QList<qint64>> erpCustomersOf(Connection &erp, const QList<ShopPerson> &persons);

} // namespace vitrana
