// Statement shapes: what a statement does, the table it writes, the parts of an update, insert or delete.
// Talks to no server: it reads statement texts only.
#include "data/SqlStatements.h"

#include "data/SqlTokens.h"

#include <vector>

namespace vitrana {

namespace {

/// Reads tokens of one statement in order.
class Reader
{
public:
    explicit Reader(const QByteArray &sql)
        : m_sql{sql}
        , m_tokens{sqlTokens(sql)}
    {
        // A closing semicolon is no part of the statement.
        while (!m_tokens.empty() && m_tokens.back().kind == SqlToken::Semicolon)
            m_tokens.pop_back();
    }

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const SqlToken &peek() const { return m_tokens[m_pos]; }
    size_t position() const { return m_pos; }

    QByteArray text(const SqlToken &t) const { return m_sql.mid(t.begin, t.end - t.begin); }

    bool isWord(const char *word) const { return !atEnd() && vitrana::isWord(m_sql, peek(), word); }
    bool takeWord(const char *word)
    {
        if (!isWord(word))
            return false;
        ++m_pos;
        return true;
    }
    bool take(SqlToken::Kind kind)
    {
        if (atEnd() || peek().kind != kind)
            return false;
        ++m_pos;
        return true;
    }
    bool takeOther(char c)
    {
        if (atEnd() || peek().kind != SqlToken::Other || m_sql[peek().begin] != c)
            return false;
        ++m_pos;
        return true;
    }
    /// A table or column name: one word or quoted name, possibly qualified.
    std::optional<QByteArray> takeName()
    {
        if (atEnd() || (peek().kind != SqlToken::Word && peek().kind != SqlToken::Name))
            return std::nullopt;
        return text(m_tokens[m_pos++]);
    }

    /// The placeholders before token @p index.
    int paramsBefore(size_t index) const
    {
        int count = 0;
        for (size_t i = 0; i < index && i < m_tokens.size(); ++i)
            count += m_tokens[i].kind == SqlToken::Param ? 1 : 0;
        return count;
    }

    /// Tokens [from, to) as one piece of text with its placeholders.
    SqlPiece piece(size_t from, size_t to) const
    {
        SqlPiece p;
        p.firstParam = paramsBefore(from);
        if (from >= to)
            return p;
        p.text = m_sql.mid(m_tokens[from].begin, m_tokens[to - 1].end - m_tokens[from].begin);
        for (size_t i = from; i < to; ++i)
            p.paramCount += m_tokens[i].kind == SqlToken::Param ? 1 : 0;
        return p;
    }

    /// One expression at @p depth: up to a comma at that depth, a token at a lower depth (the
    /// closing parenthesis of the list), a word of @p stops at that depth, or the end. Leaves the
    /// reader on the token that ended it.
    SqlPiece until(int depth, std::initializer_list<const char *> stops = {})
    {
        const size_t start = m_pos;
        while (!atEnd()) {
            const SqlToken &t = peek();
            if (t.depth < depth || (t.depth == depth && t.kind == SqlToken::Comma))
                break;
            bool stop = false;
            for (const char *word : stops)
                stop = stop || (t.depth == depth && isWord(word));
            if (stop)
                break;
            ++m_pos;
        }
        return piece(start, m_pos);
    }

    /// Expressions separated by commas at @p depth, as until() reads each.
    QList<SqlPiece> list(int depth)
    {
        QList<SqlPiece> out{until(depth)};
        while (take(SqlToken::Comma))
            out << until(depth);
        return out;
    }

    SqlPiece rest() const { return piece(m_pos, m_tokens.size()); }

private:
    const QByteArray &m_sql;
    std::vector<SqlToken> m_tokens;
    size_t m_pos{0};
};

QString columnName(const QByteArray &written)
{
    return plainName(written);
}

} // namespace

StatementKind statementKind(const QByteArray &sql)
{
    Reader r{sql};
    if (r.atEnd())
        return StatementKind::Other;
    if (r.peek().kind == SqlToken::Open)
        return StatementKind::Read; // a parenthesised select
    for (const char *read : {"select", "show", "describe", "desc", "explain", "with"})
        if (r.isWord(read))
            return StatementKind::Read;
    if (r.isWord("insert") || r.isWord("replace"))
        return StatementKind::Insert;
    if (r.isWord("update"))
        return StatementKind::Update;
    if (r.isWord("delete"))
        return StatementKind::Delete;
    return StatementKind::Other;
}

QString plainName(const QByteArray &name)
{
    // The last part of a qualified name, without its quotes.
    QByteArray last = name;
    qsizetype dot = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '`')
            quoted = !quoted;
        else if (name[i] == '.' && !quoted)
            dot = i;
    }
    if (dot >= 0)
        last = name.mid(dot + 1);
    if (last.size() >= 2 && last.startsWith('`') && last.endsWith('`'))
        last = last.mid(1, last.size() - 2).replace("``", "`");
    return QString::fromUtf8(last);
}

std::optional<UpdateShape> parseUpdate(const QByteArray &sql)
{
    Reader r{sql};
    if (!r.takeWord("update"))
        return std::nullopt;
    UpdateShape shape;
    const auto table = r.takeName();
    if (!table || !r.takeWord("set"))
        return std::nullopt;
    shape.table = *table;
    while (!r.atEnd() && !r.isWord("where")) {
        const auto column = r.takeName();
        if (!column || !r.takeOther('='))
            return std::nullopt;
        const SqlPiece value = r.until(0, {"where"});
        if (value.text.isEmpty())
            return std::nullopt;
        shape.columns << columnName(*column);
        shape.values << value;
        if (!r.take(SqlToken::Comma))
            break;
    }
    if (shape.columns.isEmpty())
        return std::nullopt;
    shape.tail = r.rest();
    return shape;
}

std::optional<InsertShape> parseInsert(const QByteArray &sql)
{
    Reader r{sql};
    if (!r.takeWord("insert") && !r.takeWord("replace"))
        return std::nullopt;
    r.takeWord("ignore");
    if (!r.takeWord("into"))
        return std::nullopt;
    InsertShape shape;
    const auto table = r.takeName();
    if (!table || !r.take(SqlToken::Open))
        return std::nullopt;
    shape.table = *table;
    for (const SqlPiece &column : r.list(1)) {
        if (column.text.isEmpty())
            return std::nullopt;
        shape.columns << columnName(column.text.trimmed());
    }
    if (!r.take(SqlToken::Close) || !(r.takeWord("values") || r.takeWord("value")))
        return std::nullopt;
    do {
        if (!r.take(SqlToken::Open))
            return std::nullopt;
        const QList<SqlPiece> values = r.list(1);
        if (!r.take(SqlToken::Close) || values.size() != shape.columns.size())
            return std::nullopt;
        shape.rows << values;
    } while (r.take(SqlToken::Comma));
    // Anything after the rows (on duplicate key update, returning) is beyond what we can tell.
    if (!r.atEnd())
        return std::nullopt;
    return shape;
}

std::optional<DeleteShape> parseDelete(const QByteArray &sql)
{
    Reader r{sql};
    if (!r.takeWord("delete") || !r.takeWord("from"))
        return std::nullopt;
    DeleteShape shape;
    const auto table = r.takeName();
    if (!table || (!r.atEnd() && !r.isWord("where")))
        return std::nullopt;
    shape.table = *table;
    shape.tail = r.rest();
    return shape;
}

QString writtenTable(const QByteArray &sql)
{
    Reader r{sql};
    while (!r.atEnd()) {
        if (r.takeWord("into") || r.takeWord("update") || r.takeWord("from") || r.takeWord("table")) {
            const auto name = r.takeName();
            return name ? plainName(*name) : QString{};
        }
        if (!r.takeWord("insert") && !r.takeWord("replace") && !r.takeWord("delete") && !r.takeWord("ignore")
            && !r.takeWord("low_priority") && !r.takeWord("truncate"))
            break;
    }
    return {};
}

} // namespace vitrana
