#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vitrana {

/// A statement text with its `:name` parameters turned into `?` placeholders.
struct ParsedSql
{
    QByteArray text;          ///< UTF-8 text sent to the server
    QStringList placeholders; ///< parameter name of each `?`, in order (lower case)
    QStringList names;        ///< distinct parameter names, first occurrence order (lower case)
};

/// Finds the `:name` parameters as sqlTokens() reads the text: outside quoted texts ('...', "...",
/// `...`) and comments, by MySQL's rules, so that a colon inside a literal, `@x:=` or `::` is left
/// alone. Everything else goes as written.
ParsedSql parseSql(const QString &sql);

} // namespace vitrana
