// The SQL builders: quoted names, placeholders, the counting select, a union's selects, the keyset page and more.
// Talks to no server: it writes statement texts only.
#include "data/SqlBuilders.h"

#include "data/SqlTokens.h"

#include <QByteArray>
#include <QList>

#include <utility>
#include <vector>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The first token of @p tokens that is the word @p word outside parentheses; -1 when none is.
qsizetype topWord(const QByteArray &sql, const std::vector<SqlToken> &tokens, const char *word)
{
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].depth == 0 && isWord(sql, tokens[i], word))
            return static_cast<qsizetype>(i);
    return -1;
}

/// What a page adds to one select of a list: the rows after @p after, in the key's order.
QString pageClause(const QString &key, int size, const QString &after)
{
    return u"\nand "_s + key + u" > :"_s + after + u"\norder by "_s + key + u"\nlimit "_s + QString::number(size);
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString text = name;
    text.replace(u'`', u"``"_s);
    return u'`' + text + u'`';
}

QString placeholders(qsizetype count)
{
    QString text = u"?,"_s.repeated(count);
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
    const auto wrapped = [&select] { return u"select count(*) as total from (%1) as lista"_s.arg(select); };
    if (tokens.empty() || !isWord(sql, tokens.front(), "select"))
        return wrapped();
    for (const char *word : {"distinct", "group", "having", "limit", "union"})
        if (topWord(sql, tokens, word) >= 0)
            return wrapped();
    const qsizetype from = topWord(sql, tokens, "from");
    if (from < 0)
        return wrapped();
    return u"select count(*) as total "_s + QString::fromUtf8(sql.mid(tokens[from].begin));
}

QString oldestSelect(const QString &select, const QString &column)
{
    return u"select min(%1) as maisantigo from (%2) as lista"_s.arg(column, select);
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

QString selectByKeys(const QString &columns, const QString &table, const QString &key)
{
    return u"select "_s + columns + u" from "_s + table + u" where "_s + key + u" in (%1)"_s;
}

QString stillWaitingSelect(const QString &table, const QString &key)
{
    return selectByKeys(key, table, key) + u" and sincronizado <> 'S'"_s;
}

std::optional<QString> selectWithFilter(const QString &select, const QString &filter)
{
    const QByteArray sql = select.toUtf8();
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    for (auto token = tokens.crbegin(); token != tokens.crend(); ++token) {
        if (token->depth != 0 || !isWord(sql, *token, "where"))
            continue;
        QString kept = QString::fromUtf8(sql.left(token->begin));
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);
        return kept + u"\nwhere "_s + filter;
    }
    return std::nullopt;
}

QString keysetPage(const QString &list, const QString &key, int size, const QString &after)
{
    const QStringList selects = unionSelects(list);
    if (selects.size() == 1)
        return list + pageClause(key, size, after);
    QStringList pages;
    for (const QString &select : selects)
        pages << u'(' + select + pageClause(key, size, after) + u')';
    // The rows name the key by its last part.
    return pages.join(u"\nunion\n"_s) + u"\norder by "_s + key.section(u'.', -1) + u"\nlimit "_s
           + QString::number(size);
}

} // namespace vitrana
