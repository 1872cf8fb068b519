// The SQL builders: quoted names, placeholders, the counting select, the selects of a union, each text written from its parts.
// Talks to no server: it writes statement texts only.
#include "data/SqlBuilders.h"

#include "data/SqlTokens.h"

#include <QByteArray>
#include <QList>

#include <utility>
#include <vector>

namespace vitrana {

namespace {

/// Whether @p token of @p sql is the word @p word, in any case.
bool isWord(const QByteArray &sql, const SqlToken &token, const char *word)
{
    return token.kind == SqlToken::Word
           && QByteArrayView{sql}.sliced(token.begin, token.end - token.begin).compare(word, Qt::CaseInsensitive) == 0;
}

/// The first token of @p tokens that is the word @p word outside parentheses; -1 when none is.
qsizetype topWord(const QByteArray &sql, const std::vector<SqlToken> &tokens, const char *word)
{
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].depth == 0 && isWord(sql, tokens[i], word))
            return static_cast<qsizetype>(i);
    return -1;
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString text = name;
    text.replace(u'`', QLatin1String("``"));
    return u'`' + text + u'`';
}

QString placeholders(qsizetype count)
{
    QString text = QStringLiteral("?,").repeated(count);
    text.chop(1);
    return text;
}

QString placeholders(qsizetype rows, qsizetype width)
{
    return QStringList(rows, u'(' + placeholders(width) + u')').join(u',');
}

QString countingSelect(const QString &select)
{
    const QByteArray sql = select.toUtf8();
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    const auto wrapped = [&select] { return QStringLiteral("select count(*) as total from (%1) as lista").arg(select); };
    if (tokens.empty() || !isWord(sql, tokens.front(), "select"))
        return wrapped();
    for (const char *word : {"distinct", "group", "having", "limit", "union"})
        if (topWord(sql, tokens, word) >= 0)
            return wrapped();
    const qsizetype from = topWord(sql, tokens, "from");
    if (from < 0)
        return wrapped();
    return QStringLiteral("select count(*) as total ") + QString::fromUtf8(sql.mid(tokens[from].begin));
}

QStringList unionSelects(const QString &select)
{
    const QByteArray sql = select.toUtf8();
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    // Where each select of the union starts and ends, in bytes of the text.
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype start = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].depth != 0 || !isWord(sql, tokens[i], "union"))
            continue;
        spans.append({start, tokens[i].begin});
        start = tokens[i].end;
        if (i + 1 < tokens.size() && (isWord(sql, tokens[i + 1], "all") || isWord(sql, tokens[i + 1], "distinct")))
            start = tokens[++i].end;
    }
    if (spans.isEmpty())
        return {select};
    qsizetype end = sql.size();
    for (const SqlToken &token : tokens) {
        if (token.begin >= start && token.depth == 0 && (isWord(sql, token, "order") || isWord(sql, token, "limit"))) {
            end = token.begin;
            break;
        }
    }
    spans.append({start, end});
    QStringList selects;
    for (const auto &[from, to] : std::as_const(spans))
        selects << QString::fromUtf8(sql.mid(from, to - from)).trimmed();
    return selects;
}

} // namespace vitrana
