#pragma once

#include <QByteArray>

#include <vector>

namespace vitrana {

/// One token of a statement text: where it stands, in bytes of the text, and what it is.
struct SqlToken
{
    enum Kind {
        Word,       ///< a keyword, a plain name or a number, qualified or not ("t.c", "db.`t`")
        Quoted,     ///< a text in single or double quotes, the quotes included
        Name,       ///< a name in backquotes, qualified or not ("`db`.`t`", "`t`.c")
        Param,      ///< a `?` placeholder
        NamedParam, ///< a `:name` parameter, the colon included
        Open,       ///< "("
        Close,      ///< ")"
        Comma,
        Semicolon,
        Other, ///< any other character, one to a token ("=", "@", a lone ":")
    };
    Kind kind;
    qsizetype begin; ///< its first byte
    qsizetype end;   ///< the byte after its last
    int depth;       ///< the parentheses around it (an opening one counts its outside)
};

/// The tokens of @p sql (UTF-8), in order, read by MySQL's rules; white space and comments are
/// left out, so the bytes between two tokens are only ever blanks and comments.
///
/// - White space is a space, tab, line feed, carriage return, vertical tab or form feed.
/// - A comment runs from `#` to the end of the line, from `--` to the end of the line when white
///   space or a control character follows the two dashes (or the text ends: `--1` is two minuses
///   and a one, `--\r\n` a comment), and from `/*` to the next `*/`; an unclosed one runs to the
///   end of the text. Unlike MySQL, `/*! ... */` is a comment too, not code: the program writes
///   none.
/// - A quoted text runs to its closing quote: a backslash escapes the character after it in
///   single and double quotes, and a doubled quote stands for one in all three; an unclosed one
///   runs to the end of the text.
/// - A `:name` parameter is a colon that does not follow another colon (`2::int`, `@x:=1` hold
///   none), then a letter or `_`, then letters, digits and `_`.
std::vector<SqlToken> sqlTokens(const QByteArray &sql);

/// Whether @p token of @p sql is the word @p word, in any case ("FROM" is the word "from").
bool isWord(const QByteArray &sql, const SqlToken &token, const char *word);

} // namespace vitrana
