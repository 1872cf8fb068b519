#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

/// The payment comment that the shop writes into an order's history, reduced to the two lines the
/// order import reads.
struct PaymentComment
{
    /// The last line holding "Forma de pagamento"; empty when none does.
    QString paymentLine;
    /// The last line without "Forma de pagamento" holding "Parcelado em"; empty when none does.
    QString instalmentLine;

    /// Finds both lines (exact, case-sensitive) in @p comment.
    static PaymentComment parse(const QString &comment);

    /// The number of instalments the instalment line names: the number before "x" or "vezes"
    /// ("Parcelado em 3x de R$ 33,33" reads 3, not the digits of the amount too); else the line's
    /// only number; none when the line has no number, or several and none before "x" or "vezes".
    std::optional<int> instalments() const;
};

/// The lines of @p text; a line ends at CR, LF or CR LF. A text ending in a line break has no
/// empty last line; an empty text has no line.
QStringList commentLines(const QString &text);

} // namespace vitrana
