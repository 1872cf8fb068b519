#include "config/ConfigFile.h"

#include "config/SettingKey.h"

#include "text/Conversions.h"
#include "text/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <string>

namespace vitrana {

namespace {

const UChar *const kSection{u"VITRANA"};
const QString kFileName{QStringLiteral("MONITOR.INI")};

// SimpleIni's ICU flavour works on UChar (char16_t), QString's own code unit.
const UChar *ucs(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

// The table's names are literals, terminated like any UTF-16 literal.
const UChar *ucs(QStringView text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// An integer, "0x" introducing hexadecimal; non-zero is on. Nothing for another text.
std::optional<bool> onOffValue(const QString &raw)
{
    if (raw.size() > 2 && raw[0] == u'0' && (raw[1] == u'x' || raw[1] == u'X')) {
        const QStringView digits{QStringView{raw}.mid(2)};
        if (digits.size() > 8)
            return std::nullopt;
        for (const QChar c : digits) {
            if (!isHexDigit(c))
                return std::nullopt;
        }
        return digits.toUInt(nullptr, 16) != 0;
    }
    const std::optional<int> number{tryToIntStrict(raw)};
    if (!number)
        return std::nullopt;
    return *number != 0;
}

QString describedPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Fills ini from the file; a missing file leaves it empty. The file is stored as UTF-8; one that
// is not valid UTF-8 comes from an ANSI setup and is read as Latin-1, which holds the accented
// letters an operator types.
void load(CSimpleIniW &ini, const QString &path)
{
    QFile file{path};
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Error{QStringLiteral("Cannot read the configuration file %1: %2")
                        .arg(describedPath(path), file.errorString())};
    const QByteArray bytes{file.readAll()};

    QStringDecoder utf8{QStringDecoder::Utf8};
    QString text{utf8.decode(bytes)};
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    const QByteArray data{text.toUtf8()};
    if (ini.LoadData(data.constData(), static_cast<size_t>(data.size())) < 0)
        throw Error{QStringLiteral("Cannot read the configuration file %1: it is not an INI file")
                        .arg(describedPath(path))};
}

void configure(CSimpleIniW &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
}

// Reads one key of the section the ways the setting fields take their values.
class SectionReader
{
public:
    explicit SectionReader(const CSimpleIniW &ini)
        : m_ini{ini}
    {
    }

    // Sets the key's setting from the file, or from the key's default when the file lacks it.
    void takeIn(const SettingKey &key, Settings &settings) const
    {
        std::visit([this, &key, &settings](auto member) { take(key, settings, member); }, key.member);
    }

private:
    QString text(const SettingKey &key) const
    {
        const UChar *value{m_ini.GetValue(kSection, ucs(key.name), nullptr)};
        return value ? QString::fromUtf16(value) : key.fallback.toString();
    }

    void take(const SettingKey &key, Settings &settings, QString Settings::*member) const
    {
        settings.*member = key.kind == SettingKind::Time ? text(key).left(5) : text(key);
    }

    void take(const SettingKey &key, Settings &settings, ServerField member) const
    {
        settings.*member.server.*member.field = text(key);
    }

    void take(const SettingKey &key, Settings &settings, int Settings::*member) const
    {
        if (key.kind == SettingKind::Number) {
            // Given the text as typed: blanks around it do not count and a blank field holds zero.
            const QString typed{text(key).trimmed()};
            settings.*member = typed.isEmpty() ? 0 : toIntStrict(typed);
        } else {
            settings.*member = toIntStrict(text(key));
        }
    }

    void take(const SettingKey &key, Settings &settings, bool Settings::*member) const
    {
        settings.*member = onOff(key);
    }

    void take(const SettingKey &key, Settings &settings, ShopMode Settings::*member) const
    {
        if (onOff(key))
            settings.*member = key.mode;
        else if (settings.*member == key.mode || key.mode == ShopMode::OpenCart)
            settings.*member = ShopMode::None; // OPENCART comes first and starts the choice afresh
    }

    bool onOff(const SettingKey &key) const
    {
        const bool fallback{onOffValue(key.fallback.toString()).value_or(false)};
        const UChar *value{m_ini.GetValue(kSection, ucs(key.name), nullptr)};
        return value ? onOffValue(QString::fromUtf16(value)).value_or(fallback) : fallback;
    }

    const CSimpleIniW &m_ini;
};

} // namespace

QString ConfigFile::defaultPath()
{
    QString directory;
    if (QCoreApplication::instance())
        directory = QCoreApplication::applicationDirPath();
    else
        directory = QFileInfo{QStringLiteral("/proc/self/exe")}.canonicalPath();
    if (directory.isEmpty())
        directory = QDir::currentPath();
    return QDir{directory}.filePath(kFileName);
}

void ConfigFile::read(const QString &path, Settings &settings)
{
    CSimpleIniW ini;
    configure(ini);
    load(ini, path);
    const SectionReader reader{ini};
    // One key at a time, straight into settings: a conversion error stops the reading with the
    // keys before it already set. The passwords have no built-in default.
    for (const SettingKey *key : settingKeysInReadOrder())
        reader.takeIn(*key, settings);
}

void ConfigFile::write(const QString &path, const Settings &settings)
{
    CSimpleIniW ini;
    configure(ini);
    load(ini, path);

    for (const SettingKey *key : settingKeysInWriteOrder()) {
        const QString value{settingText(settings, *key)};
        // A line break would end the value and start a line of its own in the file.
        if (value.contains(u'\n') || value.contains(u'\r'))
            throw Error{QStringLiteral("The setting %1 holds a line break, which the configuration "
                                       "file cannot store")
                            .arg(key->name)};
        if (ini.SetValue(kSection, ucs(key->name), ucs(value)) < 0)
            throw Error{QStringLiteral("Cannot store the key %1 of the configuration").arg(key->name)};
    }

    std::string data;
    if (ini.Save(data) < 0)
        throw Error{QStringLiteral("Cannot write the configuration file %1: the text could not be "
                                   "encoded")
                        .arg(describedPath(path))};

    // Written beside the old file and renamed over it; owner-only before any byte goes in.
    QSaveFile file{path};
    const auto failure = [&file, &path] {
        return Error{QStringLiteral("Cannot write the configuration file %1: %2")
                         .arg(describedPath(path), file.errorString())};
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failure();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw failure();
    if (file.write(data.data(), static_cast<qint64>(data.size()))
        != static_cast<qint64>(data.size()))
        throw failure();
    if (!file.commit())
        throw failure();
}

std::optional<int> ConfigFile::timerInterval(const Settings &settings)
{
    if (settings.tempoecomerce.isEmpty())
        return std::nullopt;
    return toIntStrict(settings.tempoecomerce);
}

} // namespace vitrana
