#pragma once

#include <QString>

#include <optional>

namespace vitrana {

/// The ASCII digits 0 to 9 of text, in their order; everything else is dropped.
QString somentenumeros(const QString &text);

/// Folds accented letters, ordinal indicators and ASCII quotes to plain ASCII through the
/// Windows-1252 code page, one output character per UTF-16 code unit of text (the length is
/// kept). Case is kept. A character that Windows-1252 lacks is first taken to its closest
/// character there (ā to a, Ł to L) and to "?" where there is none (surrogates included).
QString tiraacentos(const QString &text);

/// Text as a Latin-1 column of the ERP can hold it: characters of the ERP's character set
/// (Windows-1252, latin1 to MySQL), accented ones included, stay as they are, in their case;
/// every other character becomes its closest form there (ā to a, ễ to ê, ﬁ to fi) or "?" where
/// there is none (one per character, also outside the BMP). Never fails.
QString erpText(const QString &text);

/// The folded form of a name: the ASCII letters a to z upper-cased (nothing else), then
/// tiraacentos. An accented lower-case letter therefore folds to a lower-case plain letter.
QString foldedName(const QString &text);

/// A name as two names are compared: accents folded (tiraacentos), upper case, runs of blanks as
/// one and none at either end. "joSÉ  da Silva " and "JOSE DA SILVA" compare equal.
QString comparedName(const QString &text);

/// The value of member name (case-sensitive) of the JSON object in json, as text: a string's
/// content, a number in decimal (integers without a fraction), a boolean as "true"/"false",
/// an object or array as compact JSON, null as empty. Empty when json is empty or the member
/// is absent, or when json is an empty array (PHP's encoding of no fields). Throws ConversionError
/// when json is anything else that is not a JSON object.
QString valorjson(const QString &name, const QString &json);

/// valorjson over the JSON held in the column named @p column, for row messages: a
/// ConversionError leads with "campo <column> não é um objeto JSON válido: " before the parser's
/// own text, so the operator reads what is wrong before the library's words.
QString columnJsonMember(const QString &column, const QString &name, const QString &json);

/// CEP shape: the first five characters, "-", the characters 6 to 8. Nothing is filtered or
/// validated; shorter texts give shorter pieces.
QString formatacep(const QString &text);

/// CPF shape 000.000.000-00 over the digits of text. The punctuation goes before digit
/// positions 4, 8 and 12 of the growing text, or at its end when it is shorter, so fewer digits
/// still get all three marks and extra digits follow the hyphen.
QString formatacpf(const QString &text);

/// Phone shape over the digits of text after dropping one leading zero: 10 digits give
/// "(00) 0000-0000", 11 give "(00) 0-0000-0000", 9 give "(00)  000-0000" (two blanks);
/// any other count gives the fixed text "(00) 0000-0000".
QString formatatelefone(const QString &text);

/// Strict integer conversion: an optional sign followed by decimal digits only, within the
/// range of a 32-bit int. Throws ConversionError "'<text>' is not a valid integer value".
int toIntStrict(const QString &text);

/// The value toIntStrict gives, or nothing where it would throw.
std::optional<int> tryToIntStrict(const QString &text);

} // namespace vitrana
