#pragma once

#include "SyncFixture.h"

#include <QString>
#include <QStringList>

namespace vitrana::test {

// The literal operator alone: a header brings no whole namespace into its includers.
using Qt::Literals::StringLiterals::operator""_s;

/// The sync fixture with the ERP data the imports need (parameters row, payment conditions, a
/// country) and helpers that place customers, addresses and orders in the shop the way the shop
/// stores them.
///
/// Parameters row of company 1: boleto 11, cartao_avista 12, deposito 13, condicao 20,
/// historico_venda 7. Conditions of company 1: 20 (one line, 10 days), 21 (three lines of 30 days),
/// 22 (active, no lines), 23 (three lines, inactive), 24 (two lines, 15 and 20 days). Condition 25
/// of company 2 has three lines. Shop zone 1 is "SP" in country 1 "Brasil".
class ImportFixture : public SyncFixture
{
protected:
    ImportFixture();

    /// Runs statements on the shop the way the shop software does (columns left out take their
    /// type's empty value).
    void shopExec(const QString &sql);

    void addCustomer(int customerId, const QString &firstname, const QString &lastname, const QString &customField,
                     int language = 1);
    void addAddress(int customerId, const QString &street, const QString &district, const QString &city,
                    const QString &postcode, const QString &customField, const QString &company = {});
    void addOrder(int orderId, int customerId, const QString &dateAdded = u"2026-11-20 14:05:09"_s, int language = 1);
    void addTotal(int orderId, const QString &code, double value);
    /// An item of a shop product the program sent (`produto` holds its product_id), which it adds
    /// when the shop lacks it.
    void addItem(int orderId, int productId, int quantity, double price, double total);
    void addHistory(int orderId, const QString &comment);
    /// An ERP customer linked to a shop customer; returns its codigo.
    int addErpCustomer(int idInternet, const QString &cpf = {});

    /// Shop customer 41 (Maria Souza, one address) and her order 900: three of product 100 at 25,
    /// paid by boleto.
    void addMariasOrder();

    /// Work waiting in every phase of an OpenCart run: brands 1 (new in the shop), 5 (already
    /// there, the same) and 6 (there under another name); unit 2, group 3 and its subgroup 7, shown
    /// product 100 with its price (all new); hidden product 101, which the shop shows; shop
    /// customer 41 (new to the ERP) with order 900, and shop customer 42 (the ERP has its CPF);
    /// ERP order 500, finished, whose status goes to shop order 800 as 5 (situacaofinalizado).
    void addPendingWork();

    /// The given columns of the first row of @p fromWhere, joined by "|", NULL as "NULL".
    static QString rowOf(const TestDatabase &db, const QString &columns, const QString &fromWhere);
};

} // namespace vitrana::test
