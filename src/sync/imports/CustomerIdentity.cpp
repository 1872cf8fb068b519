// Who a shop person is in the ERP: the one lookup of customers that the order's customer, the order
// identity and the verification share. Reads customers on the ERP server (con).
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
const QString withCpf = u"select cpf as chave, codigo from cliente where opcao = 'CLIENTE' and cpf in (%1) "
                        "order by codigo"_s;
const QString withEmail = u"select email as chave, codigo from cliente where opcao = 'CLIENTE' and email in (%1) "
                          "order by codigo"_s;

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

/// The customers of @p sql (whose rows are `chave`, `codigo`) for the keys @p keys, by compared key.
QHash<QString, QList<qint64>> customersByText(Connection &erp, const QString &sql, QStringList keys)
{
    keys.removeDuplicates();
    QHash<QString, QList<qint64>> found;
    for (qsizetype at = 0; at < keys.size(); at += piece) {
        const QStringList part = keys.mid(at, piece);
        QList<Value> params;
        for (const QString &key : part)
            params << Value{key};
        Query rows{erp, u"qclientesdapessoa"_s};
        rows.load(selectForValues(erp, sql, params));
        for (rows.first(); !rows.eof(); rows.next())
            found[compared(rows.asString(u"chave"_s))] << rows.asInteger(u"codigo"_s);
    }
    return found;
}

} // namespace

ShopPerson shopPerson(Connection &erp, qint64 customerId, const QString &customField, const QString &email)
{
    ShopPerson person{.customerId = customerId, .cpf = {}, .email = {}};
    const QString cpfMember = columnJsonMember(u"custom_field"_s, u"3"_s, customField);
    if (!somentenumeros(cpfMember).isEmpty())
        person.cpf = ErpTextWidths::fit(erp, customerTable, u"cpf"_s, formatacpf(cpfMember));
    if (!erpText(email).isEmpty())
        person.email = ErpTextWidths::fit(erp, customerTable, u"email"_s, email);
    return person;
}

QList<QList<qint64>> erpCustomersOf(Connection &erp, const QList<ShopPerson> &persons)
{
    QList<QList<qint64>> out(persons.size());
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
            out[i] = linked.value(person.customerId);
            continue;
        }
        if (!person.cpf.isEmpty())
            cpfs << person.cpf;
        else if (!person.email.isEmpty())
            emails << person.email;
    }
    const QHash<QString, QList<qint64>> byCpf = cpfs.isEmpty() ? QHash<QString, QList<qint64>>{}
                                                               : customersByText(erp, withCpf, cpfs);
    const QHash<QString, QList<qint64>> byEmail = emails.isEmpty() ? QHash<QString, QList<qint64>>{}
                                                                   : customersByText(erp, withEmail, emails);
    for (qsizetype i = 0; i < persons.size(); ++i) {
        const ShopPerson &person = persons[i];
        if (!out[i].isEmpty())
            continue;
        if (!person.cpf.isEmpty())
            out[i] = byCpf.value(compared(person.cpf));
        else if (!person.email.isEmpty())
            out[i] = byEmail.value(compared(person.email));
    }
    return out;
}

} // namespace vitrana
