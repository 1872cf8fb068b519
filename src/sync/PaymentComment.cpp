/*
 * Splits a shop order's history comment into lines, keeping the last line containing "Forma de
 * pagamento" and the last containing "Parcelado em"; other lines are ignored.
 */
#include "sync/PaymentComment.h"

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
        // A \r\n pair counts as one break, so "a\r\n\nb" yields "a", "" and "b"; a trailing break
        // adds no empty line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

PaymentComment PaymentComment::parse(const QString &comment)
{
    const QString payment = QStringLiteral("Forma de pagamento");
    const QString instalments = QStringLiteral("Parcelado em");
    PaymentComment result;
    for (const QString &line : commentLines(comment)) {
        if (line.contains(payment))
            result.paymentLine = line;
        else if (line.contains(instalments))
            result.instalmentLine = line;
    }
    return result;
}

} // namespace vitrana
