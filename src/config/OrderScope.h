#pragma once

#include "config/Settings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vitrana {

/// Where the order import starts: PEDIDOS_DESDE.
struct OrderStart
{
    enum class Kind {
        Unset,      ///< empty: nothing said yet
        Everything, ///< TUDO: the shop's whole history, on purpose
        From,       ///< orders placed at or after `from`
    };
    Kind kind{Kind::Unset};
    /// The shop's own wall-clock time, as `date_added` stores it (UTC-tagged, never shifted).
    QDateTime from;

    bool operator==(const OrderStart &) const = default;
};

/// The start PEDIDOS_DESDE's text gives: "AAAA-MM-DD", "AAAA-MM-DD HH:MM" (or with seconds),
/// "TUDO" in any case, or empty; nothing when the text is none of these.
std::optional<OrderStart> parseOrderStart(const QString &text);

/// The settings' start. Throws ConversionError naming the key and its forms.
OrderStart orderStart(const Settings &settings);

/// The text PEDIDOS_DESDE stores for a start at @p moment: "AAAA-MM-DD HH:MM".
QString orderStartText(const QDateTime &moment);

/// The shop statuses whose orders are not imported when SITUACOES_IGNORADAS is empty: a stock
/// OpenCart 3 shop's cancelled, denied, failed, refunded, reversed, chargeback, expired and voided.
QList<int> defaultIgnoredOrderStatuses();

/// SITUACOES_IGNORADAS's ids, separated by commas (blanks ignored): empty gives the default,
/// "NENHUMA" none; nothing when the text is none of these.
std::optional<QList<int>> parseStatusList(const QString &text);

/// The settings' ignored statuses, sorted, each once. Throws ConversionError naming the key.
QList<int> ignoredOrderStatuses(const Settings &settings);

} // namespace vitrana
