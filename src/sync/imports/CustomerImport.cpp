// The customer import: shop customers to ERP customers, found by CPF or shop id, with their addresses.
// Reads the shop server (con_externo), writes the ERP server (con), then flags the shop customers done.
#include "sync/imports/ImportPhases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/imports/ChunkFlags.h"
#include "sync/imports/CustomerRow.h"
#include "sync/imports/ImportFrame.h"
#include "sync/imports/ReadAhead.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ErpTextWidths.h"
#include "text/Conversions.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// The columns an update rewrites; what follows selects the row. The shop has no second phone and
// often no birth date: the stored ones stay (a NULL birth date keeps the column's value).
const QString updateCliente =
    u"update cliente set id_internet = :id_internet, fone1 = :fone1, fax = :fax, email = :email, "
    "nascimento = coalesce(:nascimento, nascimento), endereco = :endereco,cep = :cep, bairro = :bairro,"
    "complemento = :complemento,"
    "observacao = :observacao, cidade = :cidade,numero = :numero, pais = :pais, endereco_e = :endereco_e, "
    "numero_e = :numero_e, cep_e = :cep_e, bairro_e = :bairro_e, complemento_e = :complemento_e,"
    "cidade_e = :cidade_e "_s;

const AddressColumns shopAddress{u"address_1"_s, u"address_2"_s,    u"city"_s, u"postcode"_s,
                                 u"company"_s,   u"custom_field"_s, u"pais"_s};

/// The ERP customer a shop customer already has: found by its CPF, or by its shop id when it has
/// none (a customer without a CPF would share the empty key with every other such customer and
/// take over their ERP row).
struct ExistingCustomer
{
    bool found{false};
    qint64 codigo{0};
};

ExistingCustomer findCustomer(Cad &cad, bool hasCpf, const QString &cpf, qint64 customerId)
{
    Query &lookup = cad.Qaux;
    lookup.close();
    if (hasCpf) {
        lookup.setSql(u"select codigo from cliente where cpf = :cpf and opcao = \"CLIENTE\" order by codigo"_s);
        // Cut as the stored one was, so that it finds it.
        lookup.setParamText(u"cpf"_s, ErpTextWidths::fit(cad.con, customerTable, u"cpf"_s, cpf));
    } else {
        lookup.setSql(u"select codigo from cliente where id_internet = :id_internet and opcao = \"CLIENTE\""_s);
        lookup.setParamInt(u"id_internet"_s, customerId);
    }
    lookup.open();
    ExistingCustomer existing;
    existing.found = !lookup.isEmpty();
    existing.codigo = existing.found ? lookup.asInteger(u"codigo"_s) : 0;
    lookup.close();
    return existing;
}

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

/// The update of the one ERP customer the lookup chose: other rows holding the same CPF (a
/// supplier, a second customer) are not this shop customer's to change.
void prepareUpdate(Query &q, qint64 codigo)
{
    q.setSql(updateCliente + u" where codigo = :codigo"_s);
    q.setParamInt(u"codigo"_s, codigo);
}

void receiveCustomer(RunContext &run, ReadAhead &addressesAhead, ReferenceCodes *known)
{
    Cad &cad = run.cad;
    const Query &customer = cad.qcliente_externo;
    const qint64 customerId = customer.asInteger(u"customer_id"_s);
    const QString custom = customer.asString(u"custom_field"_s);

    const QString cpfMember = columnJsonMember(u"custom_field"_s, u"3"_s, custom);
    const QString cpf = formatacpf(cpfMember);
    const QString nascimento = run.isOpenCart() ? QString{} : columnJsonMember(u"custom_field"_s, u"2"_s, custom);
    const bool hasCpf = !somentenumeros(cpfMember).isEmpty();

    const ExistingCustomer existing = findCustomer(cad, hasCpf, cpf, customerId);
    const auto [main, other] = readAddresses(run, customerId, addressesAhead, known);

    Query &q = cad.query1;
    q.close();
    if (existing.found)
        prepareUpdate(q, existing.codigo);
    else
        prepareCustomerInsert(run, q, customer, cpf);
    bindCustomerColumns(q, customer, nascimento, main, other);
    q.execute();
    run.counts.customerReceived(!existing.found);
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
    const ImportPhase phase{
        .kind = u"cliente"_s,
        .list = &list,
        .key = u"oc_customer.customer_id"_s,
        .flag = &customerSent(),
        .message = u"Recebendo clientes..."_s,
        .label = u"CLIENTES"_s,
        // Both modes select the configured language: left unset, the filter would match no customer.
        // Every shop language: the list has no parameter.
        .assignParams = [] {},
        .readAhead =
            [&](const QList<qint64> &keys) {
                known.clear();
                addresses.fetch(keys);
            },
        .row =
            [&](ChunkFlags &flags) {
                receiveCustomer(run, addresses, reuse);
                // Dying here leaves "N": the next run finds the ERP row by CPF, or by the shop id
                // without one, and updates it instead of adding a second.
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
