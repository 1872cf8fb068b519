// The :name parameter scanner: a statement's named parameters turned into ? placeholders, outside quotes.
// Talks to no server.
#include "data/SqlParams.h"

#include "data/SqlTokens.h"

namespace vitrana {

ParsedSql parseSql(const QString &sql)
{
    ParsedSql parsed;
    const QByteArray text = sql.toUtf8();
    parsed.text.reserve(text.size());
    // Everything but the parameters goes as written, the blanks and comments between tokens too.
    qsizetype copied = 0;
    for (const SqlToken &token : sqlTokens(text)) {
        if (token.kind != SqlToken::NamedParam)
            continue;
        parsed.text += QByteArrayView{text}.sliced(copied, token.begin - copied);
        parsed.text += '?';
        copied = token.end;
        const QByteArrayView written = QByteArrayView{text}.sliced(token.begin + 1, token.end - token.begin - 1);
        const QString name = QString::fromUtf8(written).toLower();
        parsed.placeholders << name;
        if (!parsed.names.contains(name))
            parsed.names << name;
    }
    parsed.text += QByteArrayView{text}.sliced(copied);
    return parsed;
}

} // namespace vitrana
