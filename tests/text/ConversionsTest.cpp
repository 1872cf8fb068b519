// The text conversions the system names: digits only, accent folding, numbers and dates.
#include "QtPrinters.h"

#include "text/Conversions.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

namespace vitrana {
namespace {

struct Case
{
    QString input;
    QString expected;
};

template<typename Function>
void expectCases(Function function, std::initializer_list<Case> cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(function(c.input), c.expected) << "input: " << c.input.toStdString();
}

TEST(Somentenumeros, KeepsOnlyAsciiDigitsInOrder)
{
    expectCases(somentenumeros, {
                                    {u"(11) 98765-4321"_s, u"11987654321"_s},
                                    {u"123.456.789-01"_s, u"12345678901"_s},
                                    {u"a1b2c3"_s, u"123"_s},
                                    {u"sem dígitos"_s, u""_s},
                                    {u""_s, u""_s},
                                    // Other Unicode digits (Arabic-Indic, full-width) are not digits here.
                                    {u"١٢٣７"_s, u""_s},
                                });
}

TEST(Tiraacentos, FoldsTheExamples)
{
    expectCases(tiraacentos, {
                                 {u"São João d'Água"_s, u"Sao Joao d Agua"_s},
                                 {u"Nº 5, 2ª via"_s, u"N. 5, 2. via"_s},
                                 {u"ÃÕãõ"_s, u"AOao"_s},
                                 {u"rua \"nova\""_s, u"rua  nova "_s},
                                 {u""_s, u""_s},
                             });
}

TEST(Tiraacentos, FoldsEveryTableEntryKeepingCase)
{
    const QString sources{u"ÁÂÃÀáâãàÇçÉÊÈéêèÍÎÌíîìÓÔÕÒóôõòÚÛÙÜúûùü'\"ºª"_s};
    ASSERT_EQ(sources.size(), 42);
    EXPECT_EQ(tiraacentos(sources), u"AAAAaaaaCcEEEeeeIIIiiiOOOOooooUUUUuuuu  .."_s);
}

TEST(Tiraacentos, LeavesOtherWindows1252CharactersAlone)
{
    // Letters outside the table, typographic quotes, the euro sign and the five bytes that
    // Windows-1252 leaves undefined (their C1 controls) all survive the code page round trip.
    const QString kept{u"ñÑÄëïöÿŠž€‘’“”–…"_s + QChar{0x81} + QChar{0x8D} + QChar{0x8F} + QChar{0x90} + QChar{0x9D}
                       + QChar{0}};
    EXPECT_EQ(tiraacentos(kept), kept);
}

TEST(Tiraacentos, TakesTheClosestWindows1252CharacterElseASubstitute)
{
    expectCases(tiraacentos,
                {
                    {u"āŁ中"_s, u"aL?"_s},
                    // The closest character can itself be a table entry: ầ is â with a grave, â folds to a.
                    {u"Ōsaka Trần"_s, u"Osaka Tran"_s},
                    // A character outside the BMP is two code units, so two substitutes.
                    {u"ok😀"_s, u"ok??"_s},
                    {QString{QChar{0xD800}}, u"?"_s},
                    // A C1 control that Windows-1252 replaces with a printable character.
                    {QString{QChar{0x80}}, u"?"_s},
                });
}

TEST(Tiraacentos, KeepsTheLength)
{
    for (const QString &text : {u"Conceição d'Oeste"_s, u"ĀĒĪŌŪ😀"_s, u"plain"_s}) {
        const QString folded{tiraacentos(text)};
        EXPECT_EQ(folded.size(), text.size()) << text.toStdString();
        EXPECT_FALSE(folded.contains(u'\'') || folded.contains(u'"')) << text.toStdString();
    }
}

TEST(ErpText, KeepsWhatTheErpCharacterSetHolds)
{
    // Accented letters, case, typographic signs and the euro sign of Windows-1252 stay.
    const QString kept{u"Conceição d'Oeste, Nº 5 – “ÁGUA” ñ ß € …"_s};
    EXPECT_EQ(erpText(kept), kept);
}

TEST(ErpText, TakesTheClosestCharacterElseASubstitute)
{
    expectCases(erpText, {
                             {u"Rua ā, nº 5"_s, u"Rua a, nº 5"_s},
                             // The accents the set has stay: ễ is ê with a tilde.
                             {u"Nguyễn"_s, u"Nguyên"_s},
                             {u"Łódź"_s, u"Lódz"_s},
                             {u"café ☕"_s, u"café ?"_s},
                             // One substitute per character, also outside the BMP.
                             {u"ok 😀!"_s, u"ok ?!"_s},
                             {QString{QChar{0xD800}}, u"?"_s},
                             // Compatibility forms by their plain letters.
                             {u"ﬁm Ａ1"_s, u"fim A1"_s},
                             {u"1−2‐3"_s, u"1-2-3"_s},
                             {u""_s, u""_s},
                         });
}

TEST(FoldedName, UpperCasesAsciiOnlyThenFolds)
{
    expectCases(foldedName, {
                                {u"jardim américa"_s, u"JARDIM AMeRICA"_s},
                                {u"ribeirão preto"_s, u"RIBEIRaO PRETO"_s},
                                {u"SÃO JOÃO"_s, u"SAO JOAO"_s},
                                {u"sp"_s, u"SP"_s},
                                {u"d'Ávila"_s, u"D AVILA"_s},
                                {u"ñandu"_s, u"ñANDU"_s},
                                {u""_s, u""_s},
                            });
}

TEST(ComparedName, FoldsCaseAccentsAndBlanks)
{
    expectCases(comparedName, {
                                  {u"joSÉ  da Silva "_s, u"JOSE DA SILVA"_s},
                                  // The ERP's own folded names (lower-case plain letters) compare too.
                                  {u"JARDIM AMeRICA"_s, u"JARDIM AMERICA"_s},
                                  {u"conceição"_s, u"CONCEICAO"_s},
                                  {u""_s, u""_s},
                              });
}

TEST(Valorjson, ReadsMembersAsText)
{
    const QString json{uR"({"1":"123.456.789-01","2":"a\"b\u00e9","3":42,"4":-7,
        "big":1234567890123456789,"dec":1.5,"tenth":0.1,"exp":1e3,"flag":true,"none":null,
        "obj":{"b":[1,"x"]},"A":"upper"})"_s};
    const std::initializer_list<Case> cases{
        {u"1"_s, u"123.456.789-01"_s},
        {u"2"_s, u"a\"bé"_s},
        {u"3"_s, u"42"_s},
        {u"4"_s, u"-7"_s},
        {u"big"_s, u"1234567890123456789"_s},
        {u"dec"_s, u"1.5"_s},
        {u"tenth"_s, u"0.1"_s},
        {u"exp"_s, u"1000"_s},
        {u"flag"_s, u"true"_s},
        {u"none"_s, u""_s},
        {u"obj"_s, uR"({"b":[1,"x"]})"_s},
        // Absent, and names are case-sensitive.
        {u"5"_s, u""_s},
        {u"a"_s, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valorjson(c.input, json), c.expected) << "member: " << c.input.toStdString();
}

TEST(Valorjson, EmptyTextGivesEmpty)
{
    EXPECT_EQ(valorjson(u"1"_s, QString{}), QString{});
    EXPECT_EQ(valorjson(u"1"_s, u"{}"_s), QString{});
    // PHP writes an empty array of fields as [].
    EXPECT_EQ(valorjson(u"1"_s, u"[]"_s), QString{});
    EXPECT_EQ(valorjson(u"1"_s, u" [ ] "_s), QString{});
}

TEST(Valorjson, RejectsTextThatIsNotAnObject)
{
    for (const QString &json : {u"[1,2]"_s, u"\"texto\""_s, u"5"_s, u"{\"1\":"_s, u"not json"_s, u" "_s, u"null"_s}) {
        EXPECT_THROW(valorjson(u"1"_s, json), ConversionError) << json.toStdString();
    }
}

TEST(Formatacep, CutsWithoutFiltering)
{
    expectCases(formatacep, {
                                {u"ABCDEFGH"_s, u"ABCDE-FGH"_s},
                                {u"ABCDE-FGH"_s, u"ABCDE--FG"_s},
                                {u""_s, u"-"_s},
                                {u"01310100"_s, u"01310-100"_s},
                                {u"0131"_s, u"0131-"_s},
                                {u"0131010099"_s, u"01310-100"_s},
                            });
}

TEST(Formatacpf, PunctuatesTheDigits)
{
    expectCases(formatacpf, {
                                {u"123 456 789 01"_s, u"123.456.789-01"_s},
                                {u"123.456.789-01"_s, u"123.456.789-01"_s},
                                {u"123 456 789 0"_s, u"123.456.789-0"_s},
                                {u"123 456 789"_s, u"123.456.789-"_s},
                                {u"12"_s, u"12..-"_s},
                                {u""_s, u"..-"_s},
                                // A company number keeps its last digits after the hyphen.
                                {u"12.345.678/0001-95"_s, u"123.456.780-00195"_s},
                            });
}

TEST(Formatatelefone, FormatsByDigitCount)
{
    expectCases(formatatelefone, {
                                     // Already in shape.
                                     {u"(11) 3456-7890"_s, u"(11) 3456-7890"_s},
                                     {u"1134567890"_s, u"(11) 3456-7890"_s},
                                     // Mobile with a trunk zero.
                                     {u"0 (11) 98765-4321"_s, u"(11) 9-8765-4321"_s},
                                     {u"11987654321"_s, u"(11) 9-8765-4321"_s},
                                     // Nine digits: two blanks after the parenthesis.
                                     {u"123456789"_s, u"(12)  345-6789"_s},
                                     // Only one leading zero goes.
                                     {u"00123456789"_s, u"(01) 2345-6789"_s},
                                     // No area code, country code, nothing usable.
                                     {u"3456-7890"_s, u"(00) 0000-0000"_s},
                                     {u"+55 11 3456-7890"_s, u"(00) 0000-0000"_s},
                                     {u"0"_s, u"(00) 0000-0000"_s},
                                     {u""_s, u"(00) 0000-0000"_s},
                                 });
}

TEST(ToIntStrict, AcceptsSignedDecimalWithinRange)
{
    const std::initializer_list<std::pair<QString, int>> cases{
        {u"0"_s, 0},
        {u"42"_s, 42},
        {u"+7"_s, 7},
        {u"-15"_s, -15},
        {u"007"_s, 7},
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, -2147483647 - 1},
    };
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(toIntStrict(text), value) << text.toStdString();
        EXPECT_EQ(tryToIntStrict(text), value) << text.toStdString();
    }
}

TEST(ToIntStrict, RejectsAnythingElse)
{
    for (const QString &text :
         {u""_s, u" 1"_s, u"1 "_s, u"0x10"_s, u"$10"_s, u"+"_s, u"-"_s, u"+-1"_s, u"1.0"_s, u"1e3"_s, u"abc"_s, u"١"_s,
          u"2147483648"_s, u"-2147483649"_s, u"99999999999999999999"_s}) {
        EXPECT_FALSE(tryToIntStrict(text).has_value()) << text.toStdString();
        EXPECT_THROW(toIntStrict(text), ConversionError) << text.toStdString();
    }
}

TEST(ToIntStrict, NamesTheTextInItsMessage)
{
    try {
        toIntStrict(u"33o6"_s);
        FAIL() << "no error";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.message(), u"'33o6' is not a valid integer value"_s);
    }
}

} // namespace
} // namespace vitrana
