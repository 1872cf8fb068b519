#include "sync/Phases.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/Assignments.h"
#include "sync/ReferenceLookup.h"
#include "sync/RunContext.h"
#include "text/Conversions.h"

#include <utility>

namespace vitrana {

namespace {

const QString insertCliente = QStringLiteral(
    "insert into cliente (empresa, data, id_internet, razao, fantasia, ativo, opcao, nascimento, cpf, endereco, "
    "numero, complemento, cep, bairro, cidade, pais, endereco_e, numero_e, cep_e, bairro_e, cidade_e, complemento_e, "
    "fone1, fone2, fax, email, criador, usuario, consum_final, origem_clie, simples, importado, tipo, "
    "observacao)values(:empresa, :data, :id_internet, :razao, :fantasia, \"S\", \"CLIENTE\", :nascimento, :cpf, "
    ":endereco, :numero, :complemento, :cep, :bairro, :cidade, :pais, :endereco_e, :numero_e, :cep_e, :bairro_e, "
    ":cidade_e, :complemento_e, :fone1, :fone2, :fax, :email, :criador, :usuario, \"S\", 28, \"0\", \"S\", 1, "
    ":observacao);");

// The columns an update rewrites; what follows selects the rows.
const QString updateCliente = QStringLiteral(
    "update cliente set id_internet = :id_internet, fone1 = :fone1, fone2 = :fone2, fax = :fax, email = :email, "
    "nascimento = :nascimento, endereco = :endereco,cep = :cep, bairro = :bairro,complemento = :complemento,"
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

/// Reads the current row of qendereco (empty texts when it has none). The reference lookups run
/// neighbourhood, city and, for the main address only, country, so new reference rows are created
/// in that order.
Address readAddress(RunContext &run, bool withCountry)
{
    const Query &q = run.cad.qendereco;
    Address a;
    const QString custom = q.asString(QStringLiteral("custom_field"));
    a.endereco = q.asString(QStringLiteral("address_1"));
    a.numero = valorjson(QStringLiteral("1"), custom);
    a.complemento = valorjson(QStringLiteral("4"), custom);
    a.cep = formatacep(q.asString(QStringLiteral("postcode")));
    a.observacao = q.asString(QStringLiteral("company"));
    a.bairro = buscacodigo(run.cad, run.settings, QStringLiteral("BAIRRO"), QStringLiteral("NOME"),
                           q.asString(QStringLiteral("address_2")));
    a.cidade = buscacodigo(run.cad, run.settings, QStringLiteral("CIDADE"), QStringLiteral("NOME"),
                           q.asString(QStringLiteral("city")), QStringLiteral("UF"), q.asString(QStringLiteral("uf")));
    if (withCountry)
        a.pais = buscacodigo(run.cad, run.settings, QStringLiteral("PAIS"), QStringLiteral("NOME"),
                             q.asString(QStringLiteral("pais")));
    return a;
}

/// Sets every parameter that insert and update share. Columns without a value for this customer
/// (fone2 always, nascimento without a birth date) go as NULL, never as an earlier customer's value.
void bindShared(Query &q, const Query &customer, const QString &nascimento, const Address &main, const Address &other)
{
    q.setParamInt(QStringLiteral("id_internet"), customer.asInteger(QStringLiteral("customer_id")));
    q.setParamText(QStringLiteral("email"), customer.asString(QStringLiteral("email")));
    q.setParamText(QStringLiteral("fone1"), formatatelefone(customer.asString(QStringLiteral("telephone"))));
    q.setParam(QStringLiteral("fone2"), Value{});
    q.setParamText(QStringLiteral("fax"), formatatelefone(customer.asString(QStringLiteral("fax"))));
    q.setParam(QStringLiteral("nascimento"), nascimento.isEmpty() ? Value{} : Value{nascimento});

    q.setParamText(QStringLiteral("endereco"), main.endereco);
    q.setParamText(QStringLiteral("numero"), main.numero);
    q.setParamText(QStringLiteral("complemento"), main.complemento);
    q.setParamText(QStringLiteral("cep"), main.cep);
    q.setParamText(QStringLiteral("observacao"), main.observacao);
    q.setParamInt(QStringLiteral("bairro"), main.bairro);
    q.setParamInt(QStringLiteral("cidade"), main.cidade);
    q.setParamInt(QStringLiteral("pais"), main.pais);

    q.setParamText(QStringLiteral("endereco_e"), other.endereco);
    q.setParamText(QStringLiteral("numero_e"), other.numero);
    q.setParamText(QStringLiteral("complemento_e"), other.complemento);
    q.setParamText(QStringLiteral("cep_e"), other.cep);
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
        lookup.setSql(QStringLiteral("select codigo from cliente where cpf = :cpf and opcao = \"CLIENTE\""));
        lookup.setParamText(QStringLiteral("cpf"), cpf);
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

/// The main address (first row) and the other one (second row) of a shop customer.
std::pair<Address, Address> readAddresses(RunContext &run, qint64 customerId)
{
    Query &addresses = run.cad.qendereco;
    addresses.close();
    addresses.setParamInt(QStringLiteral("id"), customerId);
    addresses.open();
    addresses.first();
    const Address main = readAddress(run, true);
    // A single address serves as both: moving past the last row stays on it.
    addresses.next();
    const Address other = readAddress(run, false);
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
    q.setParamText(QStringLiteral("razao"), name);
    q.setParamText(QStringLiteral("fantasia"), name);
    q.setParamText(QStringLiteral("cpf"), cpf);
}

/// The update of an existing ERP customer, by CPF or, without one, by its code.
void prepareUpdate(Query &q, bool hasCpf, const QString &cpf, qint64 codigo)
{
    if (hasCpf) {
        q.setSql(updateCliente + QStringLiteral(" where cpf = :cpf"));
        q.setParamText(QStringLiteral("cpf"), cpf);
    } else {
        q.setSql(updateCliente + QStringLiteral(" where codigo = :codigo"));
        q.setParamInt(QStringLiteral("codigo"), codigo);
    }
}

void receiveCustomer(RunContext &run)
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
    const auto [main, other] = readAddresses(run, customerId);

    Query &q = cad.query1;
    q.close();
    if (existing.found)
        prepareUpdate(q, hasCpf, cpf, existing.codigo);
    else
        prepareInsert(run, q, customer, cpf);
    bindShared(q, customer, nascimento, main, other);
    q.execute();
    run.tally.customerReceived(!existing.found);
}

} // namespace

void receiveCustomers(RunContext &run)
{
    Query &list = run.cad.qcliente_externo;
    RunContext::ListPhase phase;
    phase.message = QStringLiteral("Recebendo clientes...");
    phase.label = QStringLiteral("CLIENTES");
    // Both modes select the configured language: left unset, the filter would match no customer.
    phase.assignParams = [&] { list.setParamInt(QStringLiteral("linguagem"), run.settings.linguagem); };
    phase.perRow = [&] {
        receiveCustomer(run);
        markSent(list);
    };
    phase.progress = run.isOpenCart();
    run.runListPhase(list, phase);
    run.cad.qendereco.close();
}

} // namespace vitrana
