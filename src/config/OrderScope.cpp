// Which shop orders the import takes: where it starts and which statuses it leaves out.
// Talks to no server.
#include "config/OrderScope.h"

#include "text/Conversions.h"
#include "text/Error.h"

#include <QTimeZone>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

// Gives Unset for an empty text rather than failing, so only text in none of the three forms
// yields nothing; orderStart turns that into a ConversionError.
std::optional<OrderStart> parseOrderStart(const QString &text)
{
    // Surrounding blanks go first, so a value of only spaces reads as empty (Unset) and " tudo "
    // still matches TUDO.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return OrderStart{};
    if (trimmed.compare(u"TUDO"_s, Qt::CaseInsensitive) == 0)
        return OrderStart{.kind = OrderStart::Kind::Everything, .from = {}};
    // Longest form first: QDateTime::fromString must match the whole text, so "AAAA-MM-DD HH:MM"
    // fails the seconds form and takes the second, with seconds zero; a date alone gives midnight.
    for (const QString &format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-dd"_s}) {
        QDateTime moment = QDateTime::fromString(trimmed, format);
        if (!moment.isValid())
            continue;
        // Tagged UTC like every date the links read: a wall-clock time, never shifted.
        moment.setTimeZone(QTimeZone::utc());
        // Kind From with the parsed moment; the first format that fits wins and the rest are not
        // tried.
        return OrderStart{.kind = OrderStart::Kind::From, .from = moment};
    }
    return std::nullopt;
}

OrderStart orderStart(const Settings &settings)
{
    const std::optional<OrderStart> start = parseOrderStart(settings.pedidosDesde);
    if (!start)
        throw ConversionError{
            u"PEDIDOS_DESDE deve ser AAAA-MM-DD, AAAA-MM-DD HH:MM ou TUDO: '%1'"_s.arg(settings.pedidosDesde)};
    return *start;
}

QString orderStartText(const QDateTime &moment)
{
    // Seconds are dropped, so a start read with seconds and written back through this text loses
    // them, and the result still parses with the second format.
    return moment.toString(u"yyyy-MM-dd HH:mm"_s);
}

QList<int> defaultIgnoredOrderStatuses()
{
    return {7, 8, 10, 11, 12, 13, 14, 16};
}

std::optional<QList<int>> parseStatusList(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Empty and NENHUMA differ: empty gives the default list, NENHUMA an empty list, so no status
    // is left out.
    if (trimmed.isEmpty())
        return defaultIgnoredOrderStatuses();
    if (trimmed.compare(u"NENHUMA"_s, Qt::CaseInsensitive) == 0)
        return QList<int>{};
    QList<int> ids;
    for (const QString &part : trimmed.split(u',')) {
        // Each piece is trimmed before conversion, so "7, 8" reads like "7,8"; a piece that does
        // not convert, or a negative id, rejects the whole text.
        const std::optional<int> id = tryToIntStrict(part.trimmed());
        if (!id || *id < 0)
            return std::nullopt;
        ids << *id;
    }
    // Sorting then std::unique drops repeats: "8,7,8" gives {7, 8}.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QList<int> ignoredOrderStatuses(const Settings &settings)
{
    const std::optional<QList<int>> ids = parseStatusList(settings.situacoesIgnoradas);
    if (!ids)
        throw ConversionError{u"SITUACOES_IGNORADAS deve ser uma lista de situações da loja separadas por vírgulas, "
                              "ou NENHUMA: '%1'"_s.arg(settings.situacoesIgnoradas)};
    return *ids;
}

} // namespace vitrana
