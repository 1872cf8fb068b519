// The key references of the operator's guide and of the manual page follow the one table of keys.
// A key added, renamed or given another default there must show in both.
#include "QtPrinters.h"

#include "config/SettingKey.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vitrana {
namespace {

/// Key → default as a reference gives them, from the part of @p path between the heading
/// @p from and the next heading of the same level; each match of @p row is one key.
QMap<QString, QString> documentedKeys(const QString &path, const QString &from, const QString &nextHeading,
                                      const QRegularExpression &row)
{
    QFile file{path};
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(from);
    EXPECT_GE(start, 0) << from.toStdString();
    const qsizetype end = text.indexOf(nextHeading, start + from.size());
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    QMap<QString, QString> keys;
    for (const QRegularExpressionMatch &match : row.globalMatch(section)) {
        // The manual page's source escapes the underscores that would otherwise underline.
        const QString name = match.captured(1).remove(u'\\');
        EXPECT_FALSE(keys.contains(name)) << name.toStdString() << " twice in " << path.toStdString();
        keys.insert(name, match.captured(2).remove(u'\\').trimmed());
    }
    return keys;
}

void expectInStep(const QMap<QString, QString> &documented, const char *where)
{
    QMap<QString, QString> table;
    for (const SettingKey &key : settingKeys())
        table.insert(key.name.toString(), documentedDefault(key));
    for (const auto &[name, fallback] : table.asKeyValueRange()) {
        EXPECT_TRUE(documented.contains(name)) << where << " lacks " << name.toStdString();
        if (documented.contains(name)) {
            EXPECT_EQ(documented.value(name), fallback) << where << ": default of " << name.toStdString();
        }
    }
    for (const QString &name : documented.keys())
        EXPECT_TRUE(table.contains(name)) << where << " names " << name.toStdString() << ", which is no key";
}

TEST(KeyReference, TheOperatorsGuideTableFollowsTheKeyTable)
{
    // | `KEY` | default | tab | meaning |
    const QRegularExpression row{uR"(^\| `([A-Z_]+)` \|([^|]*)\|)"_s, QRegularExpression::MultilineOption};
    expectInStep(documentedKeys(QString::fromUtf8(VITRANA_OPERATORS_GUIDE), u"## Referência das chaves"_s, u"\n## "_s,
                                row),
                 "guia-do-operador.md");
}

TEST(KeyReference, TheManualPageFollowsTheKeyTable)
{
    // *KEY* (default VALUE), or *KEY* alone for an empty default
    const QRegularExpression row{uR"(^\*([A-Z\\_]+)\*(?: \(default (.*)\))?$)"_s, QRegularExpression::MultilineOption};
    expectInStep(documentedKeys(QString::fromUtf8(VITRANA_MANPAGE), u"# SETTINGS"_s, u"\n# "_s, row), "vitrana.1.scd");
}

TEST(KeyReference, EveryKeyHasADescription)
{
    for (const SettingKey &key : settingKeys())
        EXPECT_FALSE(key.description.isEmpty()) << key.name.toString().toStdString();
}

} // namespace
} // namespace vitrana
