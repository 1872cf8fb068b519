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
    QString cpfDigits;    ///< the CPF's digits alone, the other form ERPs hold it in; empty without one
    QString email;        ///< the e-mail as the ERP stores it; empty without one
    QString firstName;    ///< the first name as names are compared (comparedName); empty without one
};

/// The person a shop row names: its customer_id, the CPF of its custom field (member "3"), its
/// e-mail and its first name, the texts folded and cut to the ERP's columns as the customer rows
/// are written. Throws ConversionError for a custom field that cannot be read.
ShopPerson shopPerson(Connection &erp, qint64 customerId, const QString &customField, const QString &email,
                      const QString &firstName);

/// What the rule found for one person.
struct ErpCustomers
{
    /// The ERP customers the person is, lowest code first; none when the rule finds none.
    QList<qint64> codes;
    /// When none: why the ERP customers holding the person's e-mail are not the person ("o cliente
    /// 40 do ERP tem o mesmo e-mail, mas tem CPF"); empty when no ERP customer holds it.
    QString nearMatch;
};

/// The one rule that finds a shop person's ERP customers (`opcao` "CLIENTE"):
/// 1. those linked to the shop customer through `id_internet`;
/// 2. without one, those holding the person's CPF, masked or as digits alone, and no other;
/// 3. for a person without a CPF, the one ERP customer holding the e-mail, when it is the only
///    one, holds no CPF, is linked to no other shop customer (`id_internet` 0 or this one) and its
///    name (razao), as names are compared, contains the person's first name.
/// The ERP is asked at most three statements for every thousand persons, each through the index
/// of its column. Throws what the database throws.
QList<ErpCustomers> erpCustomersOf(Connection &erp, const QList<ShopPerson> &persons);

/// The log line of a person for whom a new ERP customer (@p codigo) was made although ERP customers
/// hold the person's e-mail: "<subject>: incluído como cliente novo no ERP (<codigo>); <near match>".
QString nearMatchLine(const QString &subject, qint64 codigo, const QString &nearMatch);

} // namespace vitrana
