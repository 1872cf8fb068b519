#pragma once

#include <QDateTime>
#include <QString>

namespace vitrana {

/// What a run asks before an installation's first import when PEDIDOS_DESDE is empty and orders
/// wait in the shop: where the import starts. Its two usual answers are the moment of installing,
/// by the shop server's clock, and the shop's whole history.
struct OrderStartQuestion
{
    int waiting{0};    ///< shop orders the import would take
    QDateTime oldest;  ///< the oldest one's date_added, as the shop stores it
    QDateTime shopNow; ///< the shop server's clock when it was asked

    /// PEDIDOS_DESDE's text for "from now on": shopNow as "AAAA-MM-DD HH:MM".
    QString fromNowValue() const;
    /// PEDIDOS_DESDE's text for the whole history: "TUDO".
    static QString everythingValue();

    /// The situation and both answers, as `--status` and the window say them.
    QString message() const;
    /// A run refused: "Sincronização não iniciada, nada foi gravado. " and the message.
    QString refusal() const;
    /// What a dry run says before it simulates the import as it would go with TUDO.
    QString dryRunNotice() const;

    bool operator==(const OrderStartQuestion &) const = default;
};

} // namespace vitrana
