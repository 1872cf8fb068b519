// What the customer import would take over of the shop's details into ERP customers it finds: counted
// for the dry run's report and for the status before the first import. Reads the shop server
// (con_externo) and the ERP server (con); writes nothing.
#include "sync/imports/CustomerTakeover.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/ChangePlan.h"
#include "data/ManyRows.h"
#include "data/ValueReading.h"
#include "sync/imports/CustomerIdentity.h"
#include "sync/imports/CustomerRow.h"
#include "sync/run/KeysetPager.h"
#include "sync/servers/ErpTextWidths.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// Customers to a page, as the import reads them.
constexpr int pageSize = 500;

const QString anyImported = u"select customer_id from oc_customer where sincronizado = 'S' limit 1"_s;
/// The first address of each customer is its main one, as the import reads them.
const QString addressesOf = u"select customer_id, address_1, address_2, city, postcode, custom_field from oc_address "
                            "where customer_id in (%1)"_s;
const QString erpDetailsOf =
    u"select c.codigo, c.endereco, c.numero, c.complemento, c.cep, c.fone1, c.fax, b.NOME as bairro, "
    "d.NOME as cidade from cliente c left join BAIRRO b on b.codigo = c.bairro "
    "left join CIDADE d on d.codigo = c.cidade where c.codigo in (%1)"_s;

/// Two texts as the ERP's comparison sees them alike.
bool same(const QString &a, const QString &b)
{
    return comparedName(a) == comparedName(b);
}

/// What the import would write of a shop customer's phones and main address.
struct ShopDetails
{
    QString fone1; ///< empty when the shop gives none
    QString fax;
    bool hasStreet{false};
    QString endereco, numero, complemento, cep, bairro, cidade;
};

/// Whether the ERP customer (the current row of @p erp) would get any of @p shop.
bool wouldChange(const Query &erp, const ShopDetails &shop)
{
    if (!shop.fone1.isEmpty() && !same(shop.fone1, erp.asString(u"fone1"_s)))
        return true;
    if (!shop.fax.isEmpty() && !same(shop.fax, erp.asString(u"fax"_s)))
        return true;
    if (!shop.hasStreet)
        return false;
    const std::pair<QString, QString> parts[]{
        {shop.endereco, erp.asString(u"endereco"_s)},       {shop.numero, erp.asString(u"numero"_s)},
        {shop.complemento, erp.asString(u"complemento"_s)}, {shop.cep, erp.asString(u"cep"_s)},
        {shop.bairro, erp.asString(u"bairro"_s)},           {shop.cidade, erp.asString(u"cidade"_s)},
    };
    return std::any_of(std::begin(parts), std::end(parts), [](const auto &p) { return !same(p.first, p.second); });
}

} // namespace

void assignCustomerListParams(Query &, const Settings &)
{
    // Customers of every shop language come in: the list has no parameter.
}

int plannedDetailTakers(const ChangePlan &plan, const Connection &erp)
{
    QSet<QString> customers;
    for (const ChangePlan::Entry &entry : plan.entries()) {
        const RowChange &change = entry.change;
        if (entry.connection != erp.name() || change.kind != RowChange::Kind::Update || change.table != customerTable)
            continue;
        const bool details = std::any_of(change.columns.cbegin(), change.columns.cend(), [](const ColumnChange &c) {
            return shopDetailColumns().contains(c.column, Qt::CaseInsensitive);
        });
        if (details && !change.key.isEmpty())
            customers.insert(textValue(change.key.constFirst().value));
    }
    return static_cast<int>(customers.size());
}

std::optional<int> detailTakersBeforeFirstImport(Cad &cad, const Settings &settings)
{
    Connection &erp = cad.con;
    Connection &shop = cad.con_externo;
    {
        Query imported{shop, u"clientejaimportado"_s, anyImported};
        imported.open();
        if (!imported.isEmpty())
            return std::nullopt;
    }
    const auto fit = [&](const QString &column, const QString &text) {
        return ErpTextWidths::fit(erp, customerTable, column, text);
    };
    QSet<qint64> takers;
    Query page{shop, u"clientesaimportar"_s, cad.qcliente_externo.sql()};
    assignCustomerListParams(page, settings);
    KeysetPager pages{page, u"oc_customer.customer_id"_s, pageSize};
    for (bool more = pages.openFirst(); more; more = pages.openNext()) {
        QList<qint64> ids;
        QList<ShopPerson> persons;
        QHash<qint64, ShopDetails> details;
        for (page.first(); !page.eof(); page.next()) {
            const qint64 id = page.asInteger(u"customer_id"_s);
            try {
                persons << shopPerson(erp, id, page.asString(u"custom_field"_s), page.asString(u"email"_s),
                                      page.asString(u"firstname"_s));
            } catch (const ConversionError &) {
                continue; // the import fails this one
            }
            ids << id;
            ShopDetails &d = details[id];
            if (const QString phone = page.asString(u"telephone"_s); !somentenumeros(phone).isEmpty())
                d.fone1 = fit(u"fone1"_s, formatatelefone(phone));
            if (const QString fax = page.asString(u"fax"_s); !somentenumeros(fax).isEmpty())
                d.fax = fit(u"fax"_s, formatatelefone(fax));
        }
        if (ids.isEmpty())
            continue;
        Query addresses{shop, u"enderecosaimportar"_s};
        addresses.load(selectForIds(shop, addressesOf, ids));
        QSet<qint64> seen;
        for (addresses.first(); !addresses.eof(); addresses.next()) {
            const qint64 id = addresses.asInteger(u"customer_id"_s);
            if (seen.contains(id) || !details.contains(id))
                continue;
            seen.insert(id);
            ShopDetails &d = details[id];
            const QString street = addresses.asString(u"address_1"_s);
            d.hasStreet = !street.trimmed().isEmpty();
            try {
                const QString custom = addresses.asString(u"custom_field"_s);
                d.numero = fit(u"numero"_s, erpText(columnJsonMember(u"custom_field"_s, u"1"_s, custom)));
                d.complemento = fit(u"complemento"_s, erpText(columnJsonMember(u"custom_field"_s, u"4"_s, custom)));
            } catch (const ConversionError &) {
                d.hasStreet = false; // the import fails this one
                continue;
            }
            d.endereco = fit(u"endereco"_s, erpText(street));
            d.cep = fit(u"cep"_s, formatacep(addresses.asString(u"postcode"_s)));
            d.bairro = foldedName(addresses.asString(u"address_2"_s));
            d.cidade = foldedName(addresses.asString(u"city"_s));
        }
        const QList<ErpCustomers> found = erpCustomersOf(erp, persons);
        QHash<qint64, qint64> customerOf;
        QList<qint64> codes;
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (!found[i].codes.isEmpty()) {
                customerOf.insert(found[i].codes.constFirst(), ids[i]);
                codes << found[i].codes.constFirst();
            }
        if (codes.isEmpty())
            continue;
        Query rows{erp, u"clientesencontrados"_s};
        rows.load(selectForIds(erp, erpDetailsOf, codes));
        for (rows.first(); !rows.eof(); rows.next()) {
            const qint64 codigo = rows.asInteger(u"codigo"_s);
            if (wouldChange(rows, details.value(customerOf.value(codigo))))
                takers.insert(codigo);
        }
    }
    page.close();
    return static_cast<int>(takers.size());
}

} // namespace vitrana
