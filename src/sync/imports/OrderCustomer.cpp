// The order's customer: finds or makes the ERP customer of a shop order, reading the shop's zones
// and writing the ERP's customer table.
#include "sync/imports/OrderCustomer.h"

#include "data/Cad.h"
#include "data/ManyRows.h"
#include "sync/imports/CustomerRow.h"
#include "sync/run/ErpTextWidths.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"

namespace vitrana {

namespace {

/// The payment columns of a shop order, where a guest's address stands.
const AddressColumns paymentAddress{QStringLiteral("payment_address_1"), QStringLiteral("payment_address_2"),
                                    QStringLiteral("payment_city"),      QStringLiteral("payment_postcode"),
                                    QStringLiteral("payment_company"),   QStringLiteral("payment_custom_field"),
                                    QStringLiteral("payment_country")};

/// The codes of many zones at once.
const QString codesOfZones = QStringLiteral("select zone_id, code from oc_zone where zone_id in (%1)");

/// The shop's code of a zone (the state of a Brazilian address); empty for an unknown zone.
QString zoneCode(Cad &cad, qint64 zoneId)
{
    Query &q = cad.qauxext;
    q.close();
    q.setSql(QStringLiteral("select code from oc_zone where zone_id = :zone_id"));
    q.setParamInt(QStringLiteral("zone_id"), zoneId);
    q.open();
    const QString code = q.isEmpty() ? QString{} : q.asString(QStringLiteral("code"));
    q.close();
    return code;
}

/// The first ERP customer whose @p column (a name from this file, never from outside) holds
/// @p value; 0 when none does.
int customerWith(Cad &cad, const QString &column, const Value &value)
{
    Query &q = cad.Qaux;
    q.close();
    q.setSql(QStringLiteral("select codigo from cliente where %1 = :valor and opcao = \"CLIENTE\" "
                            "order by codigo limit 1")
                 .arg(column));
    q.setParam(QStringLiteral("valor"), value);
    q.open();
    const int codigo = q.isEmpty() ? 0 : static_cast<int>(q.asInteger(QStringLiteral("codigo")));
    q.close();
    return codigo;
}

} // namespace

ZoneCodes::ZoneCodes(Cad &cad, bool rowByRow)
    : m_cad{cad}
    , m_rowByRow{rowByRow}
{
}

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
        Query zones{m_cad.con_externo, QStringLiteral("qzonas")};
        zones.load(selectForIds(m_cad.con_externo, codesOfZones, m_zoneIds));
        QHash<qint64, QString> codes;
        for (zones.first(); !zones.eof(); zones.next())
            codes.insert(zones.asInteger(QStringLiteral("zone_id")), zones.asString(QStringLiteral("code")));
        m_codes = codes;
    }
    return m_codes->value(zoneId);
}

int orderCustomer(RunContext &run, ZoneCodes &zones)
{
    Cad &cad = run.cad;
    const Query &order = cad.qpedidos;
    const qint64 customerId = order.asInteger(QStringLiteral("customer_id"));
    if (customerId > 0) {
        // The first the database returns, as for every linked customer.
        Query &q = cad.Qaux;
        q.close();
        q.setSql(QStringLiteral("select codigo from cliente where opcao = \"CLIENTE\" and id_internet = :id_internet"));
        q.setParamInt(QStringLiteral("id_internet"), customerId);
        q.open();
        const int linked = q.isEmpty() ? 0 : static_cast<int>(q.asInteger(QStringLiteral("codigo")));
        q.close();
        if (linked > 0)
            return linked;
    }

    const QString cpfMember = valorjson(QStringLiteral("3"), order.asString(QStringLiteral("custom_field")));
    const QString cpf = formatacpf(cpfMember);
    // Stored e-mails and CPFs are folded and cut to their columns, so the ones looked up are too.
    const auto stored = [&cad](const char *column, const QString &text) {
        return Value{ErpTextWidths::fit(cad.con, customerTable, QLatin1String(column), text)};
    };
    const QString email = order.asString(QStringLiteral("email"));
    const int known = !somentenumeros(cpfMember).isEmpty() ? customerWith(cad, QStringLiteral("cpf"), stored("cpf", cpf))
                      : !erpText(email).isEmpty() ? customerWith(cad, QStringLiteral("email"), stored("email", email))
                                                  : 0;
    if (known > 0)
        return known;

    // The order has the customer columns the insert reads (names, e-mail, phones, date_added,
    // customer_id), and one address that serves as both, as a single shop address does.
    const QString uf = zones.code(order.asInteger(QStringLiteral("payment_zone_id")));
    const Address payment = readAddress(run, order, paymentAddress, uf, true);
    Query &q = cad.query1;
    q.close();
    prepareCustomerInsert(run, q, order, cpf);
    bindCustomerColumns(q, order, QString{}, payment, payment);
    q.execute();
    return static_cast<int>(q.lastInsertId());
}

} // namespace vitrana
