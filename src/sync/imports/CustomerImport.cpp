// The customer import: shop customers to ERP customers, found by the one rule of CustomerIdentity, with their addresses.
// Reads the shop server (con_externo), writes the ERP server (con), then flags the shop customers done.
#include "sync/imports/ImportPhases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "data/ValueReading.h"
#include "sync/imports/ChunkFlags.h"
#include "sync/imports/CustomerIdentity.h"
#include "sync/imports/CustomerRow.h"
#include "sync/imports/CustomerTakeover.h"
#include "sync/imports/ImportFrame.h"
#include "sync/imports/ReadAhead.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

const AddressColumns shopAddress{u"address_1"_s, u"address_2"_s,    u"city"_s, u"postcode"_s,
                                 u"company"_s,   u"custom_field"_s, u"pais"_s};

/// The shop person of a customer row (of the list, or of its page read ahead).
ShopPerson personOf(Connection &erp, qint64 customerId, const Value &customField, const Value &email,
                    const Value &firstName)
{
    return shopPerson(erp, customerId, textValue(customField), textValue(email), textValue(firstName));
}

/// The ERP customers of a page of shop customers by the one rule, asked for the whole page before
/// its first row. A row whose lookup an earlier row of the page may have changed (by writing its
/// CPF, its e-mail or an ERP customer it found) asks again alone, so that the page reads as row by
/// row; row by row, every customer asks alone.
class PageCustomers
{
public:
    PageCustomers(Connection &erp, bool rowByRow)
        : m_erp{erp}
        , m_rowByRow{rowByRow}
    {}

    void fetch(const Query &list)
    {
        m_found.clear();
        m_cpfs.clear();
        m_emails.clear();
        m_codes.clear();
        if (m_rowByRow)
            return;
        QList<qint64> ids;
        QList<ShopPerson> persons;
        for (int row = 0; row < list.rowCount(); ++row) {
            const qint64 id = integerOrZero(list.valueAt(row, u"customer_id"_s));
            try {
                persons << personOf(m_erp, id, list.valueAt(row, u"custom_field"_s), list.valueAt(row, u"email"_s),
                                    list.valueAt(row, u"firstname"_s));
                ids << id;
            } catch (const ConversionError &) {
                // That row fails on its own, with its reason.
            }
        }
        const QList<ErpCustomers> found = erpCustomersOf(m_erp, persons);
        for (qsizetype i = 0; i < ids.size(); ++i)
            m_found.insert(ids[i], found[i]);
    }

    ErpCustomers of(const ShopPerson &person) const
    {
        const auto it = m_found.constFind(person.customerId);
        if (it == m_found.cend() || changed(person, *it))
            return erpCustomersOf(m_erp, {person}).constFirst();
        return *it;
    }

    /// ERP customer @p codigo was written for @p person.
    void written(const ShopPerson &person, qint64 codigo)
    {
        if (!person.cpfDigits.isEmpty())
            m_cpfs.insert(somentenumeros(person.cpf));
        if (!person.email.isEmpty())
            m_emails.insert(person.email.toCaseFolded());
        m_codes.insert(codigo);
    }

private:
    bool changed(const ShopPerson &person, const ErpCustomers &found) const
    {
        if (!person.cpf.isEmpty() && m_cpfs.contains(somentenumeros(person.cpf)))
            return true;
        if (person.cpf.isEmpty() && m_emails.contains(person.email.toCaseFolded()))
            return true;
        return std::any_of(found.codes.cbegin(), found.codes.cend(), [&](qint64 c) { return m_codes.contains(c); });
    }

    Connection &m_erp;
    bool m_rowByRow;
    QHash<qint64, ErpCustomers> m_found;
    QSet<QString> m_cpfs;
    QSet<QString> m_emails;
    QSet<qint64> m_codes;
};

// The address list of many customers at once, as the list of one customer's reads it.
const QString addressesOfCustomers =
    u"select oc_address.*, oc_zone.code as uf, oc_country.name as pais\n  from oc_address\n"
    "  left join oc_zone on oc_zone.zone_id = oc_address.zone_id\n"
    "  left join oc_country on oc_country.country_id = oc_address.country_id\n"
    " where customer_id in (%1)"_s;

/// The main address (first row) and the other one (second row) of a shop customer.
std::pair<Address, Address> readAddresses(RunContext &run, qint64 customerId, ReadAhead &addressesAhead,
                                          ReferenceCodes *known)
{
    Query &addresses = run.cad.qendereco;
    addressesAhead.open(customerId);
    addresses.first();
    const Address main = readAddress(run, addresses, shopAddress, addresses.asString(u"uf"_s), true, known);
    // A single address serves as both: moving past the last row stays on it.
    addresses.next();
    const Address other = readAddress(run, addresses, shopAddress, addresses.asString(u"uf"_s), false, known);
    addresses.close();
    return {main, other};
}

void receiveCustomer(RunContext &run, ReadAhead &addressesAhead, PageCustomers &customers, ReferenceCodes *known)
{
    Cad &cad = run.cad;
    const Query &customer = cad.qcliente_externo;
    const qint64 customerId = customer.asInteger(u"customer_id"_s);
    const QString custom = customer.asString(u"custom_field"_s);

    const ShopPerson person = personOf(cad.con, customerId, customer.value(u"custom_field"_s),
                                       customer.value(u"email"_s), customer.value(u"firstname"_s));
    const QString nascimento = run.isOpenCart() ? QString{} : columnJsonMember(u"custom_field"_s, u"2"_s, custom);

    const ErpCustomers found = customers.of(person);
    const auto [main, other] = readAddresses(run, customerId, addressesAhead, known);

    Query &q = cad.query1;
    q.close();
    const bool exists = !found.codes.isEmpty();
    if (exists) {
        // The lowest code: other rows holding the same CPF are not this shop customer's to change.
        prepareCustomerUpdate(q, found.codes.constFirst());
        bindCustomerUpdate(q, customer, nascimento, main, other);
    } else {
        prepareCustomerInsert(run, q, customer, formatacpf(columnJsonMember(u"custom_field"_s, u"3"_s, custom)));
        bindCustomerColumns(q, customer, nascimento, main, other);
    }
    q.execute();
    const qint64 codigo = exists ? found.codes.constFirst() : q.lastInsertId();
    customers.written(person, codigo);
    if (!exists && !found.nearMatch.isEmpty())
        logLine(run.log, nearMatchLine(u"cliente %1 da loja"_s.arg(customerId), codigo, found.nearMatch));
    run.counts.customerReceived(!exists);
}

} // namespace

void receiveCustomers(RunContext &run)
{
    Query &list = run.cad.qcliente_externo;
    // The addresses are read for a page of customers at once; the digest of the flag update
    // covers them, so a customer whose addresses change after they were read keeps "N".
    ReadAhead addresses{run.cad.qendereco, addressesOfCustomers, u"customer_id"_s, u"id"_s, run.options.importRowByRow};
    // The neighbourhoods, cities and countries a page's customers name, each looked up once.
    ReferenceCodes known;
    ReferenceCodes *const reuse = run.options.importRowByRow ? nullptr : &known;
    PageCustomers customers{run.cad.con, run.options.importRowByRow};
    const ImportPhase phase{
        .kind = u"cliente"_s,
        .list = &list,
        .key = u"oc_customer.customer_id"_s,
        .flag = &customerSent(),
        .message = u"Recebendo clientes..."_s,
        .label = u"CLIENTES"_s,
        // Both modes select the configured language: left unset, the filter would match no customer.
        .assignParams = [&] { assignCustomerListParams(list, run.settings); },
        .readAhead =
            [&](const QList<qint64> &keys) {
                known.clear();
                addresses.fetch(keys);
                customers.fetch(list);
            },
        .row =
            [&](ChunkFlags &flags) {
                receiveCustomer(run, addresses, customers, reuse);
                // Dying here leaves "N": the next run finds the ERP row by its shop id and updates
                // it instead of adding a second.
                crashPoint("customer.written");
                // A customer changed in the shop since the list was read keeps "N" for the next run.
                flags.add(list, false);
            },
        .flaggedPoint = "customer.flagged",
    };
    runImportPhase(run, phase);
    run.cad.qendereco.close();
}

} // namespace vitrana
