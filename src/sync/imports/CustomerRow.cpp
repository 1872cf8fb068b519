// The ERP customer row as the customer import and the order's customer write it, its columns from shop rows.
// Talks to the ERP server (con) for the reference lookups and column widths; the shop rows are read already.
#include "sync/imports/CustomerRow.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "sync/imports/ReferenceLookup.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ErpTextWidths.h"
#include "text/Conversions.h"

using namespace Qt::StringLiterals;

namespace vitrana {

// One definition serves both the width lookups of every setErpText call in this file and the table
// that plannedDetailTakers matches plan updates against, so renaming it changes both together.
const QString customerTable = u"cliente"_s;

namespace {

// Every placeholder here is bound either by prepareCustomerInsert (empresa, data, razao, fantasia,
// cpf, fone2, criador, usuario) or by bindCustomerColumns (the rest). ativo, opcao, consum_final,
// origem_clie, simples, importado and tipo are literals written the same for every new customer.
// The statement writes no pais_e, so the other address's country is never stored.
const QString insertCliente =
    u"insert into cliente (empresa, data, id_internet, razao, fantasia, ativo, opcao, nascimento, cpf, endereco, "
    "numero, complemento, cep, bairro, cidade, pais, endereco_e, numero_e, cep_e, bairro_e, cidade_e, complemento_e, "
    "fone1, fone2, fax, email, criador, usuario, consum_final, origem_clie, simples, importado, tipo, "
    "observacao)values(:empresa, :data, :id_internet, :razao, :fantasia, \"S\", \"CLIENTE\", :nascimento, :cpf, "
    ":endereco, :numero, :complemento, :cep, :bairro, :cidade, :pais, :endereco_e, :numero_e, :cep_e, :bairro_e, "
    ":cidade_e, :complemento_e, :fone1, :fone2, :fax, :email, :criador, :usuario, \"S\", 28, \"0\", \"S\", 1, "
    ":observacao);"_s;

// The shop has no second phone and often no birth date: the stored ones stay. Every value that
// may be NULL keeps the stored one (bindCustomerUpdate says when).
const QString updateCliente =
    u"update cliente set id_internet = :id_internet, fone1 = coalesce(:fone1, fone1), fax = coalesce(:fax, fax), "
    "email = coalesce(:email, email), nascimento = coalesce(:nascimento, nascimento), "
    "endereco = coalesce(:endereco, endereco), numero = coalesce(:numero, numero), "
    "complemento = coalesce(:complemento, complemento), cep = coalesce(:cep, cep), "
    "bairro = coalesce(:bairro, bairro), cidade = coalesce(:cidade, cidade), pais = coalesce(:pais, pais), "
    "observacao = if(trim(coalesce(observacao, '')) = '', coalesce(:observacao, observacao), observacao), "
    "endereco_e = coalesce(:endereco_e, endereco_e), numero_e = coalesce(:numero_e, numero_e), "
    "complemento_e = coalesce(:complemento_e, complemento_e), cep_e = coalesce(:cep_e, cep_e), "
    "bairro_e = coalesce(:bairro_e, bairro_e), cidade_e = coalesce(:cidade_e, cidade_e) where codigo = :codigo"_s;

// Only the street decides. An address with a number and a postcode but a blank street counts as
// having no street.
bool hasStreet(const Address &a)
{
    // A street of spaces alone counts as empty.
    return !a.endereco.trimmed().isEmpty();
}

} // namespace

// The texts come back unfolded and uncut. Folding and width cutting happen when
// bindCustomerColumns binds them. Only the three reference columns are turned into ERP codes here.
Address readAddress(RunContext &run, const Query &q, const AddressColumns &c, const QString &uf, bool withCountry,
                    ReferenceCodes *known)
{
    Address a;
    // The custom field is read once and searched for two members.
    const QString custom = q.asString(c.customField);
    a.endereco = q.asString(c.street);
    // The number and the complement are the JSON members keyed "1" and "4" of the custom field,
    // not columns of their own.
    a.numero = columnJsonMember(c.customField, u"1"_s, custom);
    a.complemento = columnJsonMember(c.customField, u"4"_s, custom);
    a.cep = formatacep(q.asString(c.postcode));
    // The company text becomes the address's notes, observacao.
    a.observacao = q.asString(c.company);
    // The neighbourhood is looked up by name alone. The city lookup below also passes UF with uf,
    // so one city name in two states can give two codes.
    a.bairro = buscacodigo(run.cad, run.settings, u"BAIRRO"_s, u"NOME"_s, q.asString(c.district), {}, {}, known);
    a.cidade = buscacodigo(run.cad, run.settings, u"CIDADE"_s, u"NOME"_s, q.asString(c.city), u"UF"_s, uf, known);
    // Without a country, pais stays 0. bindCustomerColumns binds pais only from the main address.
    if (withCountry)
        a.pais = buscacodigo(run.cad, run.settings, u"PAIS"_s, u"NOME"_s, q.asString(c.country), {}, {}, known);
    return a;
}

// Reference codes are bound as integers as they stand. A code of 0 goes as 0, not NULL. Only
// bindCustomerUpdate turns the address into NULLs, and only when it has no street.
void bindCustomerColumns(Query &q, const Query &customer, const QString &nascimento, const Address &main,
                         const Address &other)
{
    // id_internet is the one bound column that bindCustomerUpdate never clears, and the update
    // writes it without coalesce, so the found ERP row always takes this shop customer's id.
    q.setParamInt(u"id_internet"_s, customer.asInteger(u"customer_id"_s));
    setErpText(q, customerTable, u"email"_s, customer.asString(u"email"_s));
    setErpText(q, customerTable, u"fone1"_s, formatatelefone(customer.asString(u"telephone"_s)));
    setErpText(q, customerTable, u"fax"_s, formatatelefone(customer.asString(u"fax"_s)));
    // ErpTextWidths::fit is called directly rather than setErpText so that an empty date becomes
    // NULL, not an empty text. Under the update's coalesce, that NULL keeps the stored date.
    q.setParam(u"nascimento"_s, nascimento.isEmpty() ? Value{}
                                                     : Value{ErpTextWidths::fit(q.connection(), customerTable,
                                                                                u"nascimento"_s, nascimento)});

    setErpText(q, customerTable, u"endereco"_s, main.endereco);
    setErpText(q, customerTable, u"numero"_s, main.numero);
    setErpText(q, customerTable, u"complemento"_s, main.complemento);
    setErpText(q, customerTable, u"cep"_s, main.cep);
    setErpText(q, customerTable, u"observacao"_s, main.observacao);
    q.setParamInt(u"bairro"_s, main.bairro);
    q.setParamInt(u"cidade"_s, main.cidade);
    q.setParamInt(u"pais"_s, main.pais);

    // The other address fills the _e columns. It has no country column.
    setErpText(q, customerTable, u"endereco_e"_s, other.endereco);
    setErpText(q, customerTable, u"numero_e"_s, other.numero);
    setErpText(q, customerTable, u"complemento_e"_s, other.complemento);
    setErpText(q, customerTable, u"cep_e"_s, other.cep);
    q.setParamInt(u"bairro_e"_s, other.bairro);
    q.setParamInt(u"cidade_e"_s, other.cidade);
}

// The order matters. Everything is bound first and then overwritten with NULL, so a keepUnless run
// before bindCustomerColumns would be undone. For example, a telephone of "( ) -" has no digits,
// fone1 goes NULL, and coalesce keeps the stored fone1.
void bindCustomerUpdate(Query &q, const Query &customer, const QString &nascimento, const Address &main,
                        const Address &other)
{
    bindCustomerColumns(q, customer, nascimento, main, other);
    const auto keepUnless = [&q](bool given, std::initializer_list<QString> columns) {
        if (!given)
            for (const QString &column : columns)
                q.setParam(column, Value{});
    };
    // The test is on digits, not on the raw text, so punctuation alone counts as no phone.
    keepUnless(!somentenumeros(customer.asString(u"telephone"_s)).isEmpty(), {u"fone1"_s});
    keepUnless(!somentenumeros(customer.asString(u"fax"_s)).isEmpty(), {u"fax"_s});
    // The e-mail is judged after erpText and trimming, the same text setErpText was given.
    keepUnless(!erpText(customer.asString(u"email"_s)).trimmed().isEmpty(), {u"email"_s});
    // Even when the company is given, the update's SQL replaces the notes only while the stored
    // ones are blank.
    keepUnless(!main.observacao.trimmed().isEmpty(), {u"observacao"_s});
    // An address goes whole or not at all: a street without its old number, or a new postal code
    // under the old street, would be an address nobody has.
    keepUnless(hasStreet(main),
               {u"endereco"_s, u"numero"_s, u"complemento"_s, u"cep"_s, u"bairro"_s, u"cidade"_s, u"pais"_s});
    // The other address is likewise kept or replaced whole, judged by its own street.
    keepUnless(hasStreet(other),
               {u"endereco_e"_s, u"numero_e"_s, u"complemento_e"_s, u"cep_e"_s, u"bairro_e"_s, u"cidade_e"_s});
}

// codigo is the one parameter bindCustomerUpdate does not set. The where clause restricts the
// update to the row with that code.
void prepareCustomerUpdate(Query &q, qint64 codigo)
{
    q.setSql(updateCliente);
    q.setParamInt(u"codigo"_s, codigo);
}

const QStringList &shopDetailColumns()
{
    // pais, email, nascimento, observacao and the _e columns are not listed, so a plan update that
    // changes only those is not counted by plannedDetailTakers.
    static const QStringList columns{u"endereco"_s, u"numero"_s, u"complemento"_s, u"cep"_s,
                                     u"bairro"_s,   u"cidade"_s, u"fone1"_s,       u"fax"_s};
    return columns;
}

void prepareCustomerInsert(RunContext &run, Query &q, const Query &customer, const QString &cpf)
{
    q.setSql(insertCliente);
    // For example, "Ana" and "Silva" give foldedName("Ana Silva"), which is used as both razao and
    // fantasia.
    const QString name = foldedName(customer.asString(u"firstname"_s) + u' ' + customer.asString(u"lastname"_s));
    q.setParamInt(u"empresa"_s, run.settings.empresa);
    q.setParamInt(u"criador"_s, run.settings.usuario);
    q.setParamInt(u"usuario"_s, run.settings.usuario);
    // The creation date is the shop customer's date_added, not the time of the import.
    q.setParamDate(u"data"_s, customer.asDate(u"date_added"_s));
    setErpText(q, customerTable, u"razao"_s, name);
    setErpText(q, customerTable, u"fantasia"_s, name);
    // The CPF is the caller's, not read from @p customer.
    setErpText(q, customerTable, u"cpf"_s, cpf);
    // The shop has no second phone.
    q.setParam(u"fone2"_s, Value{});
}

} // namespace vitrana
