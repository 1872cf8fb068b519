// The SQL lexer: a statement text in tokens by MySQL's quote, escape and comment rules, for every reader of SQL.
// Talks to no server.
#include "data/SqlTokens.h"

#include <QString>

namespace vitrana {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
           || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

/// Whether "--" at @p i opens a comment: MySQL takes it for one when white space or a control
/// character follows, and at the end of the text.
bool opensDashComment(const QByteArray &sql, qsizetype i)
{
    if (sql[i] != '-' || i + 1 >= sql.size() || sql[i + 1] != '-')
        return false;
    if (i + 2 >= sql.size())
        return true;
    const auto next = static_cast<unsigned char>(sql[i + 2]);
    return next <= 0x20 || next == 0x7f;
}

/// Whether the character at @p i goes in a parameter's name: a letter or `_`, and after the first
/// (@p first false) a digit too. Sets @p length to its bytes.
bool isNameCharAt(const QByteArray &sql, qsizetype i, bool first, qsizetype &length)
{
    const auto lead = static_cast<unsigned char>(sql[i]);
    if (lead < 0x80) {
        length = 1;
        const char c = sql[i];
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (!first && c >= '0' && c <= '9');
    }
    length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    const QString character = QString::fromUtf8(sql.mid(i, length));
    // A character beyond the first plane is two UTF-16 units, neither of them a letter.
    return character.size() == 1 && (first ? character[0].isLetter() : character[0].isLetterOrNumber());
}

/// The end of the quoted text or name that opens at @p i.
qsizetype quotedEnd(const QByteArray &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const char quote = sql[i++];
    while (i < n) {
        const char c = sql[i++];
        if (c == '\\' && quote != '`' && i < n) {
            ++i;
        } else if (c == quote) {
            if (i < n && sql[i] == quote)
                ++i;
            else
                break;
        }
    }
    return i;
}

} // namespace

std::vector<SqlToken> sqlTokens(const QByteArray &sql)
{
    std::vector<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int depth = 0;
    while (i < n) {
        const char c = sql[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == '#' || opensDashComment(sql, i)) {
            while (i < n && sql[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype close = sql.indexOf("*/", i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        const qsizetype begin = i;
        if (c == '\'' || c == '"' || c == '`') {
            i = quotedEnd(sql, i);
            // A quoted name may go on with ".`column`" or ".name".
            while (c == '`' && i + 1 < n && sql[i] == '.') {
                ++i;
                if (sql[i] == '`') {
                    ++i;
                    while (i < n && sql[i++] != '`') {
                    }
                } else {
                    while (i < n && isWordChar(sql[i]))
                        ++i;
                }
            }
            tokens.push_back({c == '`' ? SqlToken::Name : SqlToken::Quoted, begin, i, depth});
            continue;
        }
        if (isWordChar(c)) {
            while (i < n && (isWordChar(sql[i]) || (sql[i] == '`' && i > begin && sql[i - 1] == '.'))) {
                if (sql[i] == '`') {
                    ++i;
                    while (i < n && sql[i++] != '`') {
                    }
                } else {
                    ++i;
                }
            }
            tokens.push_back({SqlToken::Word, begin, i, depth});
            continue;
        }
        qsizetype length = 0;
        if (c == ':' && (i == 0 || sql[i - 1] != ':') && i + 1 < n && isNameCharAt(sql, i + 1, true, length)) {
            i += 1 + length;
            while (i < n && isNameCharAt(sql, i, false, length))
                i += length;
            tokens.push_back({SqlToken::NamedParam, begin, i, depth});
            continue;
        }
        ++i;
        switch (c) {
        case '?':
            tokens.push_back({SqlToken::Param, begin, i, depth});
            break;
        case '(':
            tokens.push_back({SqlToken::Open, begin, i, depth});
            ++depth;
            break;
        case ')':
            depth = depth > 0 ? depth - 1 : 0;
            tokens.push_back({SqlToken::Close, begin, i, depth});
            break;
        case ',':
            tokens.push_back({SqlToken::Comma, begin, i, depth});
            break;
        case ';':
            tokens.push_back({SqlToken::Semicolon, begin, i, depth});
            break;
        default:
            tokens.push_back({SqlToken::Other, begin, i, depth});
            break;
        }
    }
    return tokens;
}

bool isWord(const QByteArray &sql, const SqlToken &token, const char *word)
{
    return token.kind == SqlToken::Word
           && QByteArrayView{sql}.sliced(token.begin, token.end - token.begin).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace vitrana
