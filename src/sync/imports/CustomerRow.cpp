// The ERP customer row as the customer import and the order's customer write it: ERP columns
// from shop rows, with the reference lookups of the ERP.
#include "sync/imports/CustomerRow.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/imports/ReferenceLookup.h"
#include "sync/run/Assignments.h"
#include "sync/run/ErpTextWidths.h"
#include "sync/run/RunContext.h"
#include "text/Conversions.h"

namespace vitrana {

const QString customerTable = QStringLiteral("cliente");

namespace {

const QString insertCliente = QStringLiteral(
    "insert into cliente (empresa, data, id_internet, razao, fantasia, ativo, opcao, nascimento, cpf, endereco, "
    "numero, complemento, cep, bairro, cidade, pais, endereco_e, numero_e, cep_e, bairro_e, cidade_e, complemento_e, "
    "fone1, fone2, fax, email, criador, usuario, consum_final, origem_clie, simples, importado, tipo, "
    "observacao)values(:empresa, :data, :id_internet, :razao, :fantasia, \"S\", \"CLIENTE\", :nascimento, :cpf, "
    ":endereco, :numero, :complemento, :cep, :bairro, :cidade, :pais, :endereco_e, :numero_e, :cep_e, :bairro_e, "
    ":cidade_e, :complemento_e, :fone1, :fone2, :fax, :email, :criador, :usuario, \"S\", 28, \"0\", \"S\", 1, "
    ":observacao);");

} // namespace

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

void bindCustomerColumns(Query &q, const Query &customer, const QString &nascimento, const Address &main,
                         const Address &other)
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

void prepareCustomerInsert(RunContext &run, Query &q, const Query &customer, const QString &cpf)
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

} // namespace vitrana
