// Who a shop person is in the ERP: the one lookup of customers that the customer import, the order's
// customer, the order identity and the verification share. Reads customers on the ERP server (con).
#include "sync/imports/CustomerIdentity.h"

#include "data/Connection.h"
#include "data/ManyRows.h"
#include "data/Query.h"
#include "sync/imports/CustomerRow.h"
#include "sync/servers/ErpTextWidths.h"
#include "text/Conversions.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

const QString linkedTo = u"select id_internet as chave, codigo from cliente where opcao = 'CLIENTE' "
                         "and id_internet in (%1) order by codigo"_s;
// Both forms of each CPF are in the list, so that the index on cpf finds either.
const QString withCpf = u"select cpf as chave, codigo from cliente where opcao = 'CLIENTE' and cpf in (%1) "
                        "order by codigo"_s;
const QString withEmail = u"select email as chave, codigo, cpf, id_internet, razao from cliente "
                          "where opcao = 'CLIENTE' and email in (%1) order by codigo"_s;

/// Persons asked for in one statement.
constexpr qsizetype piece = 1024;

/// A text as the ERP's comparison sees it: without case and trailing blanks.
QString compared(const QString &text)
{
    QString out = text.toCaseFolded();
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

/// An ERP customer holding a looked-up e-mail, with what the e-mail rule weighs.
struct EmailHolder
{
    qint64 codigo{0};
    bool hasCpf{false};
    qint64 idInternet{0};
    QString razao;
};

/// The rows of @p sql (whose first columns are `chave`, `codigo`) for the values @p keys, @p size
/// values to a statement, each row handed to @p take.
template<typename Take>
void readByText(Connection &erp, const QString &sql, QStringList keys, qsizetype size, Take take)
{
    keys.removeDuplicates();
    for (qsizetype at = 0; at < keys.size(); at += size) {
        QList<Value> params;
        for (const QString &key : keys.mid(at, size))
            params << Value{key};
        Query rows{erp, u"qclientesdapessoa"_s};
        rows.load(selectForValues(erp, sql, params));
        for (rows.first(); !rows.eof(); rows.next())
            take(rows);
    }
}

/// Whether the one ERP customer holding the person's e-mail is the person; empty when it is, else
/// why not.
QString emailMismatch(const EmailHolder &holder, const ShopPerson &person)
{
    const QString same = u"o cliente %1 do ERP tem o mesmo e-mail, mas "_s.arg(holder.codigo);
    if (holder.hasCpf)
        return same + u"tem CPF"_s;
    if (holder.idInternet != 0 && holder.idInternet != person.customerId)
        return same + u"está ligado ao cliente %1 da loja"_s.arg(holder.idInternet);
    const QString name = comparedName(holder.razao);
    if (person.firstName.isEmpty() || !name.contains(person.firstName))
        return same + u"o nome %1 não contém %2"_s.arg(name, person.firstName);
    return {};
}

} // namespace

ShopPerson shopPerson(Connection &erp, qint64 customerId, const QString &customField, const QString &email,
                      const QString &firstName)
{
    ShopPerson person{.customerId = customerId, .cpf = {}, .cpfDigits = {}, .email = {}, .firstName = {}};
    const QString cpfMember = columnJsonMember(u"custom_field"_s, u"3"_s, customField);
    if (const QString digits = somentenumeros(cpfMember); !digits.isEmpty()) {
        person.cpf = ErpTextWidths::fit(erp, customerTable, u"cpf"_s, formatacpf(cpfMember));
        person.cpfDigits = ErpTextWidths::fit(erp, customerTable, u"cpf"_s, digits);
    }
    if (!erpText(email).isEmpty())
        person.email = ErpTextWidths::fit(erp, customerTable, u"email"_s, email);
    person.firstName = comparedName(firstName);
    return person;
}

QList<ErpCustomers> erpCustomersOf(Connection &erp, const QList<ShopPerson> &persons)
{
    QList<ErpCustomers> out(persons.size());
    QList<qint64> linkIds;
    for (const ShopPerson &person : persons)
        if (person.customerId > 0)
            linkIds << person.customerId;
    QHash<qint64, QList<qint64>> linked;
    for (qsizetype at = 0; at < linkIds.size(); at += piece) {
        Query rows{erp, u"qclientesligados"_s};
        rows.load(selectForIds(erp, linkedTo, linkIds.mid(at, piece)));
        for (rows.first(); !rows.eof(); rows.next())
            linked[rows.asInteger(u"chave"_s)] << rows.asInteger(u"codigo"_s);
    }
    QStringList cpfs;
    QStringList emails;
    for (qsizetype i = 0; i < persons.size(); ++i) {
        const ShopPerson &person = persons[i];
        if (person.customerId > 0 && linked.contains(person.customerId)) {
            out[i].codes = linked.value(person.customerId);
            continue;
        }
        if (!person.cpf.isEmpty())
            cpfs << person.cpf << person.cpfDigits;
        else if (!person.email.isEmpty())
            emails << person.email;
    }
    // By the CPF's digits: a row found through either form is the same person's.
    QHash<QString, QList<qint64>> byCpf;
    readByText(erp, withCpf, cpfs, 2 * piece, [&](const Query &rows) {
        byCpf[somentenumeros(rows.asString(u"chave"_s))] << rows.asInteger(u"codigo"_s);
    });
    QHash<QString, QList<EmailHolder>> byEmail;
    readByText(erp, withEmail, emails, piece, [&](const Query &rows) {
        byEmail[compared(rows.asString(u"chave"_s))] << EmailHolder{
            .codigo = rows.asInteger(u"codigo"_s),
            // A customer made without one holds the mask alone ("..-").
            .hasCpf = !somentenumeros(rows.asString(u"cpf"_s)).isEmpty(),
            .idInternet = rows.asInteger(u"id_internet"_s),
            .razao = rows.asString(u"razao"_s),
        };
    });
    for (qsizetype i = 0; i < persons.size(); ++i) {
        const ShopPerson &person = persons[i];
        if (!out[i].codes.isEmpty())
            continue;
        if (!person.cpf.isEmpty()) {
            out[i].codes = byCpf.value(somentenumeros(person.cpf));
            continue;
        }
        if (person.email.isEmpty())
            continue;
        const QList<EmailHolder> holders = byEmail.value(compared(person.email));
        if (holders.size() > 1) {
            QStringList codes;
            for (const EmailHolder &holder : holders)
                codes << QString::number(holder.codigo);
            out[i].nearMatch = u"o ERP tem %1 clientes com o e-mail %2 (%3)"_s.arg(holders.size())
                                   .arg(person.email, codes.join(u", "_s));
        } else if (holders.size() == 1) {
            out[i].nearMatch = emailMismatch(holders.constFirst(), person);
            if (out[i].nearMatch.isEmpty())
                out[i].codes = {holders.constFirst().codigo};
        }
    }
    return out;
}

QString nearMatchLine(const QString &subject, qint64 codigo, const QString &nearMatch)
{
    return u"%1: incluído como cliente novo no ERP (%2); %3"_s.arg(subject, QString::number(codigo), nearMatch);
}

} // namespace vitrana
