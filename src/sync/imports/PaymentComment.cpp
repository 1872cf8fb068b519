// The payment comment of a shop order's history: its payment and instalment lines, and the instalments.
// Talks to no server: it reads a comment already read.
#include "sync/imports/PaymentComment.h"

#include "text/Conversions.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vitrana {

QStringList commentLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one break: skipping its LF keeps "a\r\nb" at two lines instead of "a", "", "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // After a final break, start equals the size, so no empty last line is added; an empty text
    // adds nothing.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

PaymentComment PaymentComment::parse(const QString &comment)
{
    const QString payment = u"Forma de pagamento"_s;
    const QString instalments = u"Parcelado em"_s;
    PaymentComment result;
    // A later matching line overwrites an earlier one, and a line holding both texts counts only
    // as the payment line.
    for (const QString &line : commentLines(comment)) {
        if (line.contains(payment))
            result.paymentLine = line;
        else if (line.contains(instalments))
            result.instalmentLine = line;
    }
    return result;
}

std::optional<int> PaymentComment::instalments() const
{
    static const QRegularExpression counted{u"([0-9]+)\\s*(?:x|vezes)\\b"_s, QRegularExpression::CaseInsensitiveOption};
    // "Parcelado em 3x de R$ 33,33" matches at "3x" and reads 3 before the amount's digits matter.
    if (const QRegularExpressionMatch m = counted.match(instalmentLine); m.hasMatch())
        return tryToIntStrict(m.captured(1));
    static const QRegularExpression number{u"[0-9]+"_s};
    // Two digit runs with neither before "x" or "vezes", as in "12 de R$ 5", cannot be told apart,
    // so none is read.
    if (instalmentLine.count(number) != 1)
        return std::nullopt;
    return tryToIntStrict(somentenumeros(instalmentLine));
}

} // namespace vitrana
