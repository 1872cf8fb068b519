// The one SQL lexer: MySQL's quotes, escapes and comments, as the parameter scanner and the parsers read them.
#include "data/SqlTokens.h"

#include <gtest/gtest.h>

using namespace vitrana;

namespace {

/// The tokens of @p sql, blank-separated: a word, quoted text, quoted name, named parameter or
/// other character as its kind's letter (w, q, n, p, o) and its text, the rest as their text; a
/// depth above zero follows as "^depth".
std::string tokensOf(const QByteArray &sql)
{
    static const char *const kinds[] = {"w", "q", "n", "", "p", "", "", "", "", "o"};
    std::string out;
    for (const SqlToken &token : sqlTokens(sql)) {
        if (!out.empty())
            out += ' ';
        out += kinds[token.kind];
        out += sql.mid(token.begin, token.end - token.begin).toStdString();
        if (token.depth > 0)
            out += '^' + std::to_string(token.depth);
    }
    return out;
}

} // namespace

TEST(SqlTokens, ReadsTextByMySqlsRules)
{
    const std::pair<const char *, const char *> cases[] = {
        {"select a, b from t where c = ?", "wselect wa , wb wfrom wt wwhere wc o= ?"},
        {"update t set x = :v where id = :Id", "wupdate wt wset wx o= p:v wwhere wid o= p:Id"},
        // Qualified names, quoted or not, are one token.
        {"select `db`.`t`.c, t.`c`, db.t from `a``b`", "wselect n`db`.`t`.c , wt.`c` , wdb.t wfrom n`a``b`"},
        // Quotes: a backslash escapes in single and double quotes, a doubled quote is one quote.
        {"'it''s', 'a\\'b', \"x\\\"y\", `c\\`", "q'it''s' , q'a\\'b' , q\"x\\\"y\" , n`c\\`"},
        {"'unclosed :a", "q'unclosed :a"},
        // Parentheses carry their depth; the closing one is outside again.
        {"f(a, (b))", "wf ( wa^1 ,^1 (^1 wb^2 )^1 )"},
        // A named parameter: a colon not after another, then a letter or "_".
        {"@x:=1, 2::int, '10:30', :_a1, :preço", "o@ wx o: o= w1 , w2 o: o: wint , q'10:30' , p:_a1 , p:preço"},
        {":a.b :1", "p:a w.b o: w1"},
        // Comments: "#", "/* */" and "--" before white space or a control character, to MySQL.
        {"a # :b\nc", "wa wc"},
        {"a /* :b */ c /*! d */ e /* open", "wa wc we"},
        {"a -- :b\nc", "wa wc"},
        {"a --\t:b\nc", "wa wc"},
        {"a --\r\nc", "wa wc"},
        {"a --\x01:b\nc", "wa wc"},
        {"a --", "wa"},
        {"a-- b", "wa"},
        {"a --b", "wa o- o- wb"},
        {"a --:b", "wa o- o- p:b"},
        {"a --\u00a0:b", "wa o- o- w\u00a0 p:b"}, // a non-breaking space is no white space to MySQL
        // White space: a vertical tab and a form feed too.
        {"a\v\fb;", "wa wb ;"},
    };
    for (const auto &[sql, tokens] : cases)
        EXPECT_EQ(tokensOf(sql), tokens) << sql;
}

TEST(SqlTokens, TokensStandWhereTheyAreWritten)
{
    const QByteArray sql = "select  'ó' , :ção";
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    ASSERT_EQ(tokens.size(), 4U);
    EXPECT_EQ(tokens[1].begin, 8);
    EXPECT_EQ(tokens[1].end, 12); // "ó" is two bytes
    EXPECT_EQ(tokens[3].kind, SqlToken::NamedParam);
    EXPECT_EQ(tokens[3].end, sql.size());
}

TEST(SqlTokens, WordsInAnyCase)
{
    const QByteArray sql = "SELECT 'from', `from`, fromage from t";
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    ASSERT_EQ(tokens.size(), 8U);
    EXPECT_TRUE(isWord(sql, tokens[0], "select"));
    EXPECT_FALSE(isWord(sql, tokens[1], "from")) << "a quoted text";
    EXPECT_FALSE(isWord(sql, tokens[3], "from")) << "a quoted name";
    EXPECT_FALSE(isWord(sql, tokens[5], "from")) << "a longer word";
    EXPECT_TRUE(isWord(sql, tokens[6], "from"));
}
