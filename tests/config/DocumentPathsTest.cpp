// Every repository path that the README and the two guides name in backticks exists.
// A file moved or renamed takes its documents along.
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vitrana {
namespace {

/// The repository paths that @p text names in backticks: the leading part of a code span that starts
/// with one of the repository's top folders (`src/sync/run/CrashPoint.h`, `scripts/test -R <regex>`
/// gives `scripts/test`, `tests/sync/<part>` gives `tests/sync/`).
QStringList namedPaths(const QString &text)
{
    static const QRegularExpression span{uR"(`([^`]+)`)"_s};
    static const QRegularExpression path{
        uR"(^(?:src|tests|bench|scripts|packaging|cmake|db|docs|\.ci)/[A-Za-z0-9_./-]*)"_s};
    QStringList paths;
    for (const QRegularExpressionMatch &code : span.globalMatch(text)) {
        const QRegularExpressionMatch found = path.match(code.captured(1).trimmed());
        if (found.hasMatch())
            paths << found.captured();
    }
    paths.removeDuplicates();
    return paths;
}

TEST(DocumentPaths, TheReaderFindsWhatABacktickSpanStartsWith)
{
    const struct
    {
        QString text;
        QStringList paths;
    } cases[]{
        {u"see `src/data/Cad.h`."_s, {u"src/data/Cad.h"_s}},
        {u"`scripts/test -R <regex>` and `tests/sync/<part>`"_s, {u"scripts/test"_s, u"tests/sync/"_s}},
        {u"`.ci/run`, `docs/`"_s, {u".ci/run"_s, u"docs/"_s}},
        {u"a span over\ntwo lines: `scripts/test -R\n<regex>`"_s, {u"scripts/test"_s}},
        // Not repository paths: the build tree, installed files, words, a path inside a span.
        {u"`build/vitrana`, `/etc/vitrana/NAME.INI`, `Cad`, `man -l build/packaging/vitrana.1.gz`"_s, {}},
        {u"twice: `bench/` and `bench/`"_s, {u"bench/"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namedPaths(c.text), c.paths) << c.text.toStdString();
}

TEST(DocumentPaths, EveryPathADocumentNamesExists)
{
    const QDir root{QString::fromUtf8(VITRANA_SOURCE_DIR)};
    // The fewest paths each document names: fewer means the reader lost them, not that they are there.
    const struct
    {
        const char *document;
        qsizetype atLeast;
    } documents[]{
        {"README.md", 3},
        {"docs/developing.md", 40},
        {"docs/guia-do-operador.md", 4},
    };
    for (const auto &d : documents) {
        QFile file{root.filePath(QString::fromUtf8(d.document))};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << d.document;
        const QStringList paths = namedPaths(QString::fromUtf8(file.readAll()));
        EXPECT_GE(paths.size(), d.atLeast) << d.document;
        for (const QString &path : paths)
            EXPECT_TRUE(QFileInfo::exists(root.filePath(path)))
                << d.document << " names " << path.toStdString() << ", which is not in the repository";
    }
}

} // namespace
} // namespace vitrana
