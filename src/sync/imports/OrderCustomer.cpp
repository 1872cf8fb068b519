// The order's customer: finds or makes the ERP customer of a shop order, its state from the shop's zones.
// Reads zones on the shop server (con_externo); finds and writes customers on the ERP server (con).
#include "sync/imports/OrderCustomer.h"

#include "data/Cad.h"
#include "data/ChangePlan.h"
#include "data/ManyRows.h"
#include "data/ValueReading.h"
#include "sync/imports/CustomerIdentity.h"
#include "sync/imports/CustomerRow.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The payment columns of a shop order, where a guest's address stands.
const AddressColumns paymentAddress{u"payment_address_1"_s, u"payment_address_2"_s, u"payment_city"_s,
                                    u"payment_postcode"_s,  u"payment_company"_s,   u"payment_custom_field"_s,
                                    u"payment_country"_s};

/// In a dry run, the ERP customer the run already plans to make for @p person (its customer import,
/// or an earlier order of the same guest), whose stand-in code a real run's lookup would find
/// written; 0 for none. Without it each order of a new customer would plan one more.
qint64 plannedCustomer(const ChangePlan &plan, const Connection &erp, const ShopPerson &person)
{
    for (const ChangePlan::Entry &entry : plan.entries()) {
        const RowChange &change = entry.change;
        if (entry.connection != erp.name() || change.kind != RowChange::Kind::Insert || change.table != customerTable
            || change.key.isEmpty())
            continue;
        const auto column = [&](const QString &name) {
            for (const ColumnChange &c : change.columns)
                if (c.column == name)
                    return c.after;
            return Value{};
        };
        const qint64 idInternet = integerOrZero(column(u"id_internet"_s));
        const QString cpfDigits = somentenumeros(textValue(column(u"cpf"_s)));
        const bool same = person.customerId > 0 ? idInternet == person.customerId
                          : !person.cpf.isEmpty()
                              ? idInternet == 0 && cpfDigits == somentenumeros(person.cpf)
                              : idInternet == 0 && cpfDigits.isEmpty() && !person.email.isEmpty()
                                    && textValue(column(u"email"_s)).compare(person.email, Qt::CaseInsensitive) == 0;
        if (same)
            return integerOrZero(change.key.constFirst().value);
    }
    return 0;
}

/// The codes of many zones at once.
const QString codesOfZones = u"select zone_id, code from oc_zone where zone_id in (%1)"_s;

/// The shop's code of a zone (the state of a Brazilian address); empty for an unknown zone.
QString zoneCode(Cad &cad, qint64 zoneId)
{
    Query &q = cad.qauxext;
    q.close();
    q.setSql(u"select code from oc_zone where zone_id = :zone_id"_s);
    q.setParamInt(u"zone_id"_s, zoneId);
    q.open();
    const QString code = q.isEmpty() ? QString{} : q.asString(u"code"_s);
    q.close();
    return code;
}

} // namespace

ZoneCodes::ZoneCodes(Cad &cad, bool rowByRow)
    : m_cad{cad}
    , m_rowByRow{rowByRow}
{}

void ZoneCodes::expect(QList<qint64> zoneIds)
{
    m_codes.reset();
    if (!m_rowByRow)
        m_zoneIds = std::move(zoneIds);
}

QString ZoneCodes::code(qint64 zoneId)
{
    if (m_rowByRow)
        return zoneCode(m_cad, zoneId);
    if (!m_codes) {
        // Read through a query, so that the codes read as the lookup of one zone reads them.
        Query zones{m_cad.con_externo, u"qzonas"_s};
        zones.load(selectForIds(m_cad.con_externo, codesOfZones, m_zoneIds));
        QHash<qint64, QString> codes;
        for (zones.first(); !zones.eof(); zones.next())
            codes.insert(zones.asInteger(u"zone_id"_s), zones.asString(u"code"_s));
        m_codes = codes;
    }
    return m_codes->value(zoneId);
}

int orderCustomer(RunContext &run, ZoneCodes &zones)
{
    Cad &cad = run.cad;
    const Query &order = cad.qpedidos;
    const QString cpf = formatacpf(columnJsonMember(u"custom_field"_s, u"3"_s, order.asString(u"custom_field"_s)));
    const ShopPerson person = shopPerson(cad.con, order.asInteger(u"customer_id"_s), order.asString(u"custom_field"_s),
                                         order.asString(u"email"_s), order.asString(u"firstname"_s));
    const ErpCustomers known = erpCustomersOf(cad.con, {person}).constFirst();
    if (!known.codes.isEmpty())
        return static_cast<int>(known.codes.constFirst());
    if (ChangePlan *plan = cad.con.dryRunPlan()) {
        if (const qint64 planned = plannedCustomer(*plan, cad.con, person))
            return static_cast<int>(planned);
    }

    // The order has the customer columns the insert reads (names, e-mail, phones, date_added,
    // customer_id), and one address that serves as both, as a single shop address does.
    const QString uf = zones.code(order.asInteger(u"payment_zone_id"_s));
    const Address payment = readAddress(run, order, paymentAddress, uf, true);
    Query &q = cad.query1;
    q.close();
    prepareCustomerInsert(run, q, order, cpf);
    bindCustomerColumns(q, order, QString{}, payment, payment);
    q.execute();
    const qint64 codigo = q.lastInsertId();
    if (!known.nearMatch.isEmpty())
        logLine(run.log,
                nearMatchLine(u"pedido %1 da loja"_s.arg(order.asInteger(u"order_id"_s)), codigo, known.nearMatch));
    return static_cast<int>(codigo);
}

} // namespace vitrana
