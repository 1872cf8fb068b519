#include "sync/imports/ImportPhases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/SentFlag.h"
#include "sync/run/Assignments.h"
#include "sync/run/CrashPoint.h"
#include "sync/run/KeyPages.h"
#include "sync/run/ErpTextWidths.h"
#include "sync/imports/OrderCustomer.h"
#include "sync/imports/ReadAhead.h"
#include "sync/imports/ReferenceLookup.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"

#include <algorithm>
#include <utility>

namespace vitrana {

namespace {

const QString customerTable = QStringLiteral("cliente");

const QString insertCliente = QStringLiteral(
    "insert into cliente (empresa, data, id_internet, razao, fantasia, ativo, opcao, nascimento, cpf, endereco, "
    "numero, complemento, cep, bairro, cidade, pais, endereco_e, numero_e, cep_e, bairro_e, cidade_e, complemento_e, "
    "fone1, fone2, fax, email, criador, usuario, consum_final, origem_clie, simples, importado, tipo, "
    "observacao)values(:empresa, :data, :id_internet, :razao, :fantasia, \"S\", \"CLIENTE\", :nascimento, :cpf, "
    ":endereco, :numero, :complemento, :cep, :bairro, :cidade, :pais, :endereco_e, :numero_e, :cep_e, :bairro_e, "
    ":cidade_e, :complemento_e, :fone1, :fone2, :fax, :email, :criador, :usuario, \"S\", 28, \"0\", \"S\", 1, "
    ":observacao);");

// The columns an update rewrites; what follows selects the row. The shop has no second phone and
// often no birth date: the stored ones stay (a NULL birth date keeps the column's value).
const QString updateCliente = QStringLiteral(
    "update cliente set id_internet = :id_internet, fone1 = :fone1, fax = :fax, email = :email, "
    "nascimento = coalesce(:nascimento, nascimento), endereco = :endereco,cep = :cep, bairro = :bairro,"
    "complemento = :complemento,"
    "observacao = :observacao, cidade = :cidade,numero = :numero, pais = :pais, endereco_e = :endereco_e, "
    "numero_e = :numero_e, cep_e = :cep_e, bairro_e = :bairro_e, complemento_e = :complemento_e,"
    "cidade_e = :cidade_e ");

/// One shop address as the ERP customer stores it.
struct Address
{
    QString endereco;
    QString numero;
    QString complemento;
    QString cep;
    QString observacao;
    int bairro{0};
    int cidade{0};
    int pais{0};
};

/// Where a row holds an address: a row of the shop's address list, or a shop order's payment
/// columns.
struct AddressColumns
{
    QString street;
    QString district;
    QString city;
    QString postcode;
    QString company;
    QString customField;
    QString country;
};

const AddressColumns shopAddress{QStringLiteral("address_1"), QStringLiteral("address_2"),
                                 QStringLiteral("city"),      QStringLiteral("postcode"),
                                 QStringLiteral("company"),   QStringLiteral("custom_field"),
                                 QStringLiteral("pais")};

const AddressColumns paymentAddress{QStringLiteral("payment_address_1"), QStringLiteral("payment_address_2"),
                                    QStringLiteral("payment_city"),      QStringLiteral("payment_postcode"),
                                    QStringLiteral("payment_company"),   QStringLiteral("payment_custom_field"),
                                    QStringLiteral("payment_country")};

/// Reads the address of the current row of @p q (empty texts when it has none), @p uf being the
/// code of its state. The reference lookups run neighbourhood, city and, for a main address only,
/// country, so new reference rows are created in that order.
Address readAddress(RunContext &run, const Query &q, const AddressColumns &c, const QString &uf, bool withCountry)
{
    Address a;
    const QString custom = q.asString(c.customField);
    a.endereco = q.asString(c.street);
    a.numero = valorjson(QStringLiteral("1"), custom);
    a.complemento = valorjson(QStringLiteral("4"), custom);
    a.cep = formatacep(q.asString(c.postcode));
    a.observacao = q.asString(c.company);
    a.bairro = buscacodigo(run.cad, run.settings, QStringLiteral("BAIRRO"), QStringLiteral("NOME"),
                           q.asString(c.district));
    a.cidade = buscacodigo(run.cad, run.settings, QStringLiteral("CIDADE"), QStringLiteral("NOME"),
                           q.asString(c.city), QStringLiteral("UF"), uf);
    if (withCountry)
        a.pais = buscacodigo(run.cad, run.settings, QStringLiteral("PAIS"), QStringLiteral("NOME"),
                             q.asString(c.country));
    return a;
}

/// Sets every parameter that insert and update share, shop text folded for the Latin-1 columns.
/// A birth date the customer lacks goes as NULL, never as an earlier customer's value.
void bindShared(Query &q, const Query &customer, const QString &nascimento, const Address &main, const Address &other)
{
    q.setParamInt(QStringLiteral("id_internet"), customer.asInteger(QStringLiteral("customer_id")));
    setErpText(q, customerTable, QStringLiteral("email"), customer.asString(QStringLiteral("email")));
    setErpText(q, customerTable, QStringLiteral("fone1"), formatatelefone(customer.asString(QStringLiteral("telephone"))));
    setErpText(q, customerTable, QStringLiteral("fax"), formatatelefone(customer.asString(QStringLiteral("fax"))));
    q.setParam(QStringLiteral("nascimento"),
               nascimento.isEmpty()
                   ? Value{}
                   : Value{ErpTextWidths::fit(q.connection(), customerTable, QStringLiteral("nascimento"), nascimento)});

    setErpText(q, customerTable, QStringLiteral("endereco"), main.endereco);
    setErpText(q, customerTable, QStringLiteral("numero"), main.numero);
    setErpText(q, customerTable, QStringLiteral("complemento"), main.complemento);
    setErpText(q, customerTable, QStringLiteral("cep"), main.cep);
    setErpText(q, customerTable, QStringLiteral("observacao"), main.observacao);
    q.setParamInt(QStringLiteral("bairro"), main.bairro);
    q.setParamInt(QStringLiteral("cidade"), main.cidade);
    q.setParamInt(QStringLiteral("pais"), main.pais);

    setErpText(q, customerTable, QStringLiteral("endereco_e"), other.endereco);
    setErpText(q, customerTable, QStringLiteral("numero_e"), other.numero);
    setErpText(q, customerTable, QStringLiteral("complemento_e"), other.complemento);
    setErpText(q, customerTable, QStringLiteral("cep_e"), other.cep);
    q.setParamInt(QStringLiteral("bairro_e"), other.bairro);
    q.setParamInt(QStringLiteral("cidade_e"), other.cidade);
}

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
        lookup.setSql(
            QStringLiteral("select codigo from cliente where cpf = :cpf and opcao = \"CLIENTE\" order by codigo"));
        // Cut as the stored one was, so that it finds it.
        lookup.setParamText(QStringLiteral("cpf"), ErpTextWidths::fit(cad.con, customerTable, QStringLiteral("cpf"), cpf));
    } else {
        lookup.setSql(
            QStringLiteral("select codigo from cliente where id_internet = :id_internet and opcao = \"CLIENTE\""));
        lookup.setParamInt(QStringLiteral("id_internet"), customerId);
    }
    lookup.open();
    ExistingCustomer existing;
    existing.found = !lookup.isEmpty();
    existing.codigo = existing.found ? lookup.asInteger(QStringLiteral("codigo")) : 0;
    lookup.close();
    return existing;
}

// The address list of many customers at once, as the list of one customer's reads it.
const QString addressesOfCustomers = QStringLiteral(
    "select oc_address.*, oc_zone.code as uf, oc_country.name as pais\n  from oc_address\n"
    "  left join oc_zone on oc_zone.zone_id = oc_address.zone_id\n"
    "  left join oc_country on oc_country.country_id = oc_address.country_id\n"
    " where customer_id in (%1)");

/// The main address (first row) and the other one (second row) of a shop customer.
std::pair<Address, Address> readAddresses(RunContext &run, qint64 customerId, ReadAhead &addressesAhead)
{
    Query &addresses = run.cad.qendereco;
    addressesAhead.open(customerId);
    addresses.first();
    const Address main = readAddress(run, addresses, shopAddress, addresses.asString(QStringLiteral("uf")), true);
    // A single address serves as both: moving past the last row stays on it.
    addresses.next();
    const Address other = readAddress(run, addresses, shopAddress, addresses.asString(QStringLiteral("uf")), false);
    addresses.close();
    return {main, other};
}

/// The insert of a new ERP customer with the columns only a new row gets.
void prepareInsert(RunContext &run, Query &q, const Query &customer, const QString &cpf)
{
    q.setSql(insertCliente);
    const QString name = foldedName(customer.asString(QStringLiteral("firstname")) + u' '
                                    + customer.asString(QStringLiteral("lastname")));
    q.setParamInt(QStringLiteral("empresa"), run.settings.empresa);
    q.setParamInt(QStringLiteral("criador"), run.settings.usuario);
    q.setParamInt(QStringLiteral("usuario"), run.settings.usuario);
    q.setParamDate(QStringLiteral("data"), customer.asDate(QStringLiteral("date_added")));
    setErpText(q, customerTable, QStringLiteral("razao"), name);
    setErpText(q, customerTable, QStringLiteral("fantasia"), name);
    setErpText(q, customerTable, QStringLiteral("cpf"), cpf);
    // The shop has no second phone.
    q.setParam(QStringLiteral("fone2"), Value{});
}

/// The update of the one ERP customer the lookup chose: other rows holding the same CPF (a
/// supplier, a second customer) are not this shop customer's to change.
void prepareUpdate(Query &q, qint64 codigo)
{
    q.setSql(updateCliente + QStringLiteral(" where codigo = :codigo"));
    q.setParamInt(QStringLiteral("codigo"), codigo);
}

void receiveCustomer(RunContext &run, ReadAhead &addressesAhead)
{
    Cad &cad = run.cad;
    const Query &customer = cad.qcliente_externo;
    const qint64 customerId = customer.asInteger(QStringLiteral("customer_id"));
    const QString custom = customer.asString(QStringLiteral("custom_field"));

    const QString cpfMember = valorjson(QStringLiteral("3"), custom);
    const QString cpf = formatacpf(cpfMember);
    const QString nascimento = run.isOpenCart() ? QString{} : valorjson(QStringLiteral("2"), custom);
    const bool hasCpf = !somentenumeros(cpfMember).isEmpty();

    const ExistingCustomer existing = findCustomer(cad, hasCpf, cpf, customerId);
    const auto [main, other] = readAddresses(run, customerId, addressesAhead);

    Query &q = cad.query1;
    q.close();
    if (existing.found)
        prepareUpdate(q, existing.codigo);
    else
        prepareInsert(run, q, customer, cpf);
    bindShared(q, customer, nascimento, main, other);
    q.execute();
    run.tally.customerReceived(!existing.found);
}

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

int orderCustomer(RunContext &run, const ZoneCodeOf &zoneCodeOf)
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
    const qint64 zoneId = order.asInteger(QStringLiteral("payment_zone_id"));
    const QString uf = zoneCodeOf ? zoneCodeOf(zoneId) : zoneCode(cad, zoneId);
    const Address payment = readAddress(run, order, paymentAddress, uf, true);
    Query &q = cad.query1;
    q.close();
    prepareInsert(run, q, order, cpf);
    bindShared(q, order, QString{}, payment, payment);
    q.execute();
    return static_cast<int>(q.lastInsertId());
}

void receiveCustomers(RunContext &run)
{
    Query &list = run.cad.qcliente_externo;
    run.show(QStringLiteral("Recebendo clientes..."), QStringLiteral("CLIENTES"));
    if (run.isOpenCart())
        run.yield();
    list.close();
    // Both modes select the configured language: left unset, the filter would match no customer.
    list.setParamInt(QStringLiteral("linguagem"), run.settings.linguagem);
    // A page of customers at a time, by key; the progress bar still counts the whole list.
    KeyPages pages{list, QStringLiteral("oc_customer"), QStringLiteral("customer_id"), run.importChunk};
    const int total = pages.openFirst();
    if (run.isOpenCart())
        run.setProgress(0, total);
    // The addresses are read for a page of customers at once; the digest of the flag update
    // covers them, so a customer whose addresses change after they were read keeps "N".
    ReadAhead addresses{run.cad.qendereco, addressesOfCustomers, QStringLiteral("customer_id"), QStringLiteral("id"),
                        run.importRowByRow};
    const auto perRow = [&] {
        run.isolateRow(QStringLiteral("cliente"), QString::number(list.asInteger(QStringLiteral("customer_id"))), [&] {
            receiveCustomer(run, addresses);
            // Dying here leaves "N": the next run finds the ERP row by CPF, or by the shop id
            // without one, and updates it instead of adding a second.
            crashPoint("customer.written");
            // A customer changed in the shop since the list was read keeps "N" for the next run.
            customerSent().markRow(run.cad.qauxext, list);
        });
    };
    do {
        addresses.fetch(idsFrom(list, QStringLiteral("customer_id"), 0, list.rowCount()));
        for (list.first(); !list.eof(); list.next()) {
            run.yield();
            if (run.isOpenCart())
                run.stepProgress();
            run.handleRow(perRow);
        }
    } while (pages.openNext());
    list.close();
    run.cad.qendereco.close();
}

} // namespace vitrana
