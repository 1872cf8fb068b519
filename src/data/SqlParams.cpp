// The :name parameter scanner: a statement's named parameters turned into ? placeholders, outside quotes.
// Talks to no server.
#include "data/SqlParams.h"

namespace vitrana {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

ParsedSql parseSql(const QString &sql)
{
    ParsedSql parsed;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // Copy the quoted text whole; backslash escapes and doubled quotes stay inside it.
            out += c;
            ++i;
            while (i < n) {
                const QChar d = sql[i];
                out += d;
                ++i;
                if (d == u'\\' && c != u'`' && i < n) {
                    out += sql[i];
                    ++i;
                } else if (d == c) {
                    if (i < n && sql[i] == c) {
                        out += sql[i];
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            continue;
        }
        const bool dashComment = c == u'-' && i + 1 < n && sql[i + 1] == u'-'
                                 && (i + 2 >= n || sql[i + 2].isSpace());
        if (c == u'#' || dashComment) {
            while (i < n && sql[i] != u'\n')
                out += sql[i++];
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u':' && i + 1 < n && isNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toLower();
            parsed.placeholders << name;
            if (!parsed.names.contains(name))
                parsed.names << name;
            out += u'?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    parsed.text = out.toUtf8();
    return parsed;
}

} // namespace vitrana
