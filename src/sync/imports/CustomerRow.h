#pragma once

#include "sync/imports/ReferenceLookup.h"

#include <QString>
#include <QStringList>

namespace vitrana {

class Query;
class RunContext;

/// The ERP customer table, whose column widths the texts written to it are cut to.
extern const QString customerTable;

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

/// Reads the address of the current row of @p q (empty texts when it has none), @p uf being the
/// code of its state. The reference lookups run neighbourhood, city and, for a main address only,
/// country, so new reference rows are created in that order; @p known answers those asked before
/// (buscacodigo). Throws what the lookups throw.
Address readAddress(RunContext &run, const Query &q, const AddressColumns &c, const QString &uf, bool withCountry,
                    ReferenceCodes *known = nullptr);

/// Sets on @p q every parameter that the insert and the update of an ERP customer share, from the
/// shop customer (or order) @p customer, shop text folded for the Latin-1 columns. A birth date
/// the customer lacks goes as NULL, never as an earlier customer's value.
void bindCustomerColumns(Query &q, const Query &customer, const QString &nascimento, const Address &main,
                         const Address &other);

/// Sets on @p q the parameters of the update of a found ERP customer (prepareCustomerUpdate) as
/// bindCustomerColumns() does, but NULL, which the update reads as "keep what the ERP holds", for
/// what the shop leaves empty: a phone or fax without digits, an empty e-mail, an empty company
/// (the notes), and every part of an address without a street.
void bindCustomerUpdate(Query &q, const Query &customer, const QString &nascimento, const Address &main,
                        const Address &other);

/// Gives @p q the update of ERP customer @p codigo, with the columns bindCustomerUpdate() sets: a
/// NULL keeps the column, and the notes (observacao) change only while they hold no text. No
/// other row holding the same CPF (a supplier, a second customer) is touched.
void prepareCustomerUpdate(Query &q, qint64 codigo);

/// The columns through which an update gives an ERP customer the shop's address and phones.
const QStringList &shopDetailColumns();

/// Gives @p q the insert of a new ERP customer, with the columns only a new row gets, from the
/// shop customer (or order) @p customer; bindCustomerColumns() sets the rest.
void prepareCustomerInsert(RunContext &run, Query &q, const Query &customer, const QString &cpf);

} // namespace vitrana
