// The settings file MONITOR.INI: reading it into the live settings, checking it, and writing it back.
// Talks to no server: only the settings file on disk.
#include "config/ConfigFile.h"

#include "config/AlertAddress.h"
#include "config/OrderScope.h"
#include "config/SettingKey.h"

#include "text/Conversions.h"
#include "text/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <algorithm>
#include <string>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

const UChar *const kSection{u"VITRANA"};
const QString kFileName{u"MONITOR.INI"_s};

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

// @p text as one word of a POSIX shell command line: quoted unless it is plainly safe.
QString shellWord(const QString &text)
{
    static const QRegularExpression plain{u"^[A-Za-z0-9_./+:=@%,-]+$"_s};
    if (plain.match(text).hasMatch())
        return text;
    QString quoted{text};
    quoted.replace(u'\'', u"'\\''"_s);
    return u'\'' + quoted + u'\'';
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
        throw Error{
            u"Não foi possível ler o arquivo de configurações %1: %2"_s.arg(describedPath(path), file.errorString())};
    const QByteArray bytes{file.readAll()};

    QStringDecoder utf8{QStringDecoder::Utf8};
    QString text{utf8.decode(bytes)};
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    const QByteArray data{text.toUtf8()};
    if (ini.LoadData(data.constData(), static_cast<size_t>(data.size())) < 0)
        throw Error{
            u"Não foi possível ler o arquivo de configurações %1: não é um arquivo INI"_s.arg(describedPath(path))};
}

// The login whose password the key holds, or nullptr for another key.
ServerSettings Settings::*passwordOf(const SettingKey &key)
{
    const ServerField *field{std::get_if<ServerField>(&key.member)};
    return field && field->field == &ServerSettings::password ? field->server : nullptr;
}

// systemd gives a service its credentials as files in $CREDENTIALS_DIRECTORY, each holding the
// secret alone, often with the line end of an echo, a heredoc or a Windows editor after it.
struct Credential
{
    std::optional<QString> secret; ///< nothing when there is no such credential
    QString problem;               ///< why a credential that is there cannot be read; empty when it can
};

// A credential that is there and cannot be read (its rights, a link to nowhere) is a fault to mend:
// taken for no credential, it would be a login without a password.
Credential credential(const QString &name)
{
    const QString folder{qEnvironmentVariable("CREDENTIALS_DIRECTORY")};
    if (folder.isEmpty())
        return {};
    const QString path{QDir{folder}.filePath(name)};
    const QFileInfo info{path};
    const QString named{u"a credencial %1 (%2)"_s.arg(name, describedPath(path))};
    if (!info.exists() && !info.isSymLink())
        return {};
    // A link to a link (or to itself) is left to the opening, which names the fault.
    if (!info.exists() && !QFileInfo{info.symLinkTarget()}.isSymLink())
        return {std::nullopt,
                u"%1 é um link simbólico para %2, que não existe"_s.arg(named, describedPath(info.symLinkTarget()))};
    QFile file{path};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, u"%1 não pode ser lida: %2"_s.arg(named, file.errorString())};
    QByteArray bytes{file.readAll()};
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    return {QString::fromUtf8(bytes), {}};
}

// An empty password takes its credential. One that cannot be read leaves the password empty and
// still names the credential as its source, so that a save never puts a password in its place;
// its problem is returned.
QString takeCredential(ServerSettings &server, const QString &name)
{
    server.passwordCredential.clear();
    if (!server.password.isEmpty())
        return {};
    const Credential found{credential(name)};
    if (found.secret)
        server.password = *found.secret;
    if (found.secret || !found.problem.isEmpty())
        server.passwordCredential = name;
    return found.problem;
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
    {}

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

// Writes @p data as the whole file: beside the old one and renamed over it, owner-only before any
// byte goes in, so that a failure leaves the old file as it was.
void replaceFile(const QString &path, const QByteArray &data)
{
    QSaveFile file{path};
    const auto failure = [&file, &path] {
        return Error{u"Não foi possível gravar o arquivo de configurações %1: %2"_s.arg(describedPath(path),
                                                                                        file.errorString())};
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failure();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw failure();
    if (file.write(data) != data.size())
        throw failure();
    if (!file.commit())
        throw failure();
}

// A line of the file without its line end and the blanks around it, a UTF-8 signature dropped.
QByteArray bareLine(QByteArray line)
{
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return line.trimmed();
}

// The section a line opens ("VITRANA" of "[VITRANA]"); nothing for another line.
std::optional<QByteArray> sectionOf(const QByteArray &bare)
{
    const qsizetype end = bare.indexOf(']');
    if (!bare.startsWith('[') || end < 0)
        return std::nullopt;
    return bare.mid(1, end - 1).trimmed();
}

// The key a "KEY=value" line sets; nothing for a comment or another line.
std::optional<QByteArray> keyOf(const QByteArray &bare)
{
    const qsizetype equals = bare.indexOf('=');
    if (bare.startsWith(';') || bare.startsWith('#') || equals <= 0)
        return std::nullopt;
    return bare.left(equals).trimmed();
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ConfigFile::credentialName(ServerSettings Settings::*server)
{
    return server == &Settings::erp ? u"vitrana.senha_i"_s : u"vitrana.senha"_s;
}

QString ConfigFile::defaultPath()
{
    QString directory;
    if (QCoreApplication::instance())
        directory = QCoreApplication::applicationDirPath();
    else
        directory = QFileInfo{u"/proc/self/exe"_s}.canonicalPath();
    if (directory.isEmpty())
        directory = QDir::currentPath();
    return QDir{directory}.filePath(kFileName);
}

void ConfigFile::read(const QString &path, Settings &settings, UnreadKeys *unread)
{
    QStringList notYet;
    for (const SettingKey *key : settingKeysInReadOrder())
        notYet << key->name.toString();
    const auto record = qScopeGuard([&] {
        if (unread)
            *unread = {notYet, settings};
    });
    CSimpleIniW ini;
    configure(ini);
    load(ini, path);
    const SectionReader reader{ini};
    // One key at a time, straight into settings: a conversion error stops the reading with the
    // keys before it already set. The passwords have no built-in default. A credential that cannot
    // be read is told once every key is in.
    QStringList credentialProblems;
    for (const SettingKey *key : settingKeysInReadOrder()) {
        reader.takeIn(*key, settings);
        if (ServerSettings Settings::*server{passwordOf(*key)}) {
            if (const QString problem{takeCredential(settings.*server, credentialName(server))}; !problem.isEmpty())
                credentialProblems << u"%1: %2"_s.arg(key->name, problem);
        }
        notYet.removeFirst();
    }
    if (!credentialProblems.isEmpty())
        throw Error{credentialProblems.join(u'\n')};
}

void ConfigFile::write(const QString &path, const Settings &settings, UnreadKeys *unread)
{
    // A key the reading did not take in, its setting untouched since: the file's text stays.
    const auto keepsFileText = [&](const SettingKey &key) {
        return unread && unread->keys.contains(key.name)
               && settingText(settings, key) == settingText(unread->asRead, key);
    };
    CSimpleIniW ini;
    configure(ini);
    load(ini, path);

    // A password that came from a credential, whatever the credential holds now: the file keeps
    // its own (empty) text. Typing a password over it makes it the window's (passwordCredential
    // cleared); the texts are never compared, as a rotated credential no longer matches.
    const auto isCredential = [&](const SettingKey &key) {
        ServerSettings Settings::*server{passwordOf(key)};
        return server && !(settings.*server).passwordCredential.isEmpty();
    };

    QStringList written;
    for (const SettingKey *key : settingKeysInWriteOrder()) {
        if (keepsFileText(*key))
            continue;
        written << key->name.toString();
        if (isCredential(*key)) {
            if (!ini.GetValue(kSection, ucs(key->name), nullptr))
                ini.SetValue(kSection, ucs(key->name), u"");
            continue;
        }
        const QString value{settingText(settings, *key)};
        // A line break would end the value and start a line of its own in the file.
        if (value.contains(u'\n') || value.contains(u'\r'))
            throw Error{u"A configuração %1 contém uma quebra de linha, que o arquivo "
                        "de configurações não pode guardar"_s.arg(key->name)};
        if (ini.SetValue(kSection, ucs(key->name), ucs(value)) < 0)
            throw Error{u"Não foi possível guardar a chave %1 da configuração"_s.arg(key->name)};
    }

    std::string data;
    if (ini.Save(data) < 0)
        throw Error{u"Não foi possível gravar o arquivo de configurações %1: o texto "
                    "não pôde ser codificado"_s.arg(describedPath(path))};
    replaceFile(path, QByteArray::fromStdString(data));
    if (unread)
        unread->keys.removeIf([&written](const QString &key) { return written.contains(key); });
}

void ConfigFile::writeSetting(const QString &path, const Settings &settings, QString Settings::*member)
{
    const auto owned = std::ranges::find_if(settingKeys(), [member](const SettingKey &k) {
        const auto *text = std::get_if<QString Settings::*>(&k.member);
        return text && *text == member;
    });
    if (owned == settingKeys().end())
        throw Error{u"Configuração sem chave no arquivo de configurações"_s};
    const QString key = owned->name.toString();
    const QString value = settingText(settings, *owned);
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw Error{u"A configuração %1 contém uma quebra de linha, que o arquivo "
                    "de configurações não pode guardar"_s.arg(key)};
    QByteArray bytes;
    if (QFile file{path}; file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw Error{u"Não foi possível ler o arquivo de configurações %1: %2"_s.arg(describedPath(path),
                                                                                        file.errorString())};
        bytes = file.readAll();
    }
    // The file's own bytes, line by line: only the key's line is new. The value goes in as the
    // file is encoded (UTF-8, or Latin-1 for a file from an ANSI setup).
    QStringDecoder utf8{QStringDecoder::Utf8};
    utf8.decode(bytes);
    const bool latin1 = utf8.hasError();
    const QByteArray name = key.toUtf8();
    const QByteArray end = bytes.contains("\r\n") ? QByteArray{"\r\n"} : QByteArray{"\n"};
    const QByteArray line = name + '=' + (latin1 ? value.toLatin1() : value.toUtf8());

    // Every line ends, the last one too, so that one can follow it.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += end;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    const QByteArray section = QString::fromUtf16(kSection).toUtf8();
    const QByteArray commented = ';' + name + '=';
    bool inSection = false;
    bool found = false;
    qsizetype sectionEnd = -1; // after the section's last line that is not blank
    qsizetype afterComment = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray bare = bareLine(lines[i]);
        if (const std::optional<QByteArray> opened = sectionOf(bare)) {
            inSection = sameName(*opened, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!bare.isEmpty())
            sectionEnd = i + 1;
        if (const std::optional<QByteArray> named = keyOf(bare); named && sameName(*named, name)) {
            // Every line of the key, as a doubled key would otherwise still be read.
            lines[i] = lines[i].endsWith('\r') ? line + '\r' : line;
            found = true;
        } else if (afterComment < 0 && bare.startsWith(';') && sameName(bare.left(commented.size()), commented)) {
            afterComment = i + 1;
        }
    }
    if (!found) {
        const QByteArray added = end == "\r\n" ? line + '\r' : line;
        if (afterComment >= 0) {
            lines.insert(afterComment, added);
        } else if (sectionEnd >= 0) {
            lines.insert(sectionEnd, added);
        } else {
            if (!lines.isEmpty() && !bareLine(lines.last()).isEmpty())
                lines << (end == "\r\n" ? QByteArray{"\r"} : QByteArray{});
            lines << '[' + section + (end == "\r\n" ? "]\r" : "]") << added;
        }
    }
    replaceFile(path, lines.join('\n') + '\n');
}

namespace {

// What is wrong with a key's text, or nothing.
std::optional<QString> problemOf(const SettingKey &key, const QString &text)
{
    const QString trimmed{text.trimmed()};
    const QString notANumber{u"não é um número inteiro"_s};
    switch (key.kind) {
    case SettingKind::Text:
    case SettingKind::Time:
        return std::nullopt;
    case SettingKind::Moment:
        if (parseOrderStart(text))
            return std::nullopt;
        return u"deve ser AAAA-MM-DD, AAAA-MM-DD HH:MM ou TUDO"_s;
    case SettingKind::IdList:
        if (parseStatusList(text))
            return std::nullopt;
        return u"deve ser uma lista de situações da loja separadas por vírgulas, ou NENHUMA"_s;
    case SettingKind::Port: {
        const std::optional<int> port{tryToIntStrict(text)};
        if (!port)
            return notANumber;
        if (*port < 0 || *port > 65535)
            return u"a porta deve ser de 0 a 65535"_s;
        return std::nullopt;
    }
    case SettingKind::Interval:
        // Empty keeps the timer's own interval, and 0 or less stops it: both are valid.
        if (text.isEmpty() || tryToIntStrict(text))
            return std::nullopt;
        return u"não é um número inteiro de milissegundos"_s;
    case SettingKind::Timeout: {
        if (trimmed.isEmpty())
            return std::nullopt;
        const std::optional<int> seconds{tryToIntStrict(trimmed)};
        if (!seconds || *seconds < 1 || *seconds > 3600)
            return u"deve ser um número inteiro de segundos de 1 a 3600"_s;
        return std::nullopt;
    }
    case SettingKind::Number:
        if (trimmed.isEmpty() || tryToIntStrict(trimmed))
            return std::nullopt;
        return notANumber;
    case SettingKind::Integer:
        if (tryToIntStrict(text))
            return std::nullopt;
        return notANumber;
    case SettingKind::OnOff:
    case SettingKind::ShopFlag:
        if (onOffValue(text))
            return std::nullopt;
        return u"deve ser 0 (desligado) ou 1 (ligado)"_s;
    }
    return std::nullopt;
}

// A link's TLS keys (suffix "" for the shop, "_I" for the ERP): a mode the link does not know, and
// a client certificate or key, or the authority VERIFICAR checks against, that cannot be read.
// The client library would take such a file for a failed handshake.
QStringList tlsProblems(const CSimpleIniW &ini, const QString &file, const QString &suffix)
{
    QStringList problems;
    const auto text = [&ini, &suffix](const QString &name) {
        const QString key{name + suffix};
        const UChar *value{ini.GetValue(kSection, ucs(key), nullptr)};
        return std::pair{key, value ? QString::fromUtf16(value) : QString{}};
    };
    const auto [modeKey, mode] = text(u"SSL"_s);
    static const QStringList modes{u""_s, u"DESATIVADO"_s, u"PREFERIDO"_s, u"EXIGIDO"_s, u"VERIFICAR"_s};
    const QString modeName{mode.trimmed().toUpper()};
    if (!modes.contains(modeName))
        problems << u"%1: %2=%3: deve ser DESATIVADO, PREFERIDO, EXIGIDO ou VERIFICAR"_s.arg(file, modeKey, mode);
    if (modeName == u"DESATIVADO"_s)
        return problems;
    QStringList fileKeys{u"SSL_CERT"_s, u"SSL_CHAVE"_s};
    if (modeName == u"VERIFICAR"_s)
        fileKeys.prepend(u"SSL_CA"_s);
    for (const QString &name : fileKeys) {
        const auto [key, path] = text(name);
        const QFileInfo info{path.trimmed()};
        if (!path.trimmed().isEmpty() && !(info.isFile() && info.isReadable()))
            problems << u"%1: %2=%3: o arquivo não existe ou não pode ser lido"_s.arg(file, key, path);
    }
    return problems;
}

} // namespace

SettingsCheck ConfigFile::check(const QString &path)
{
    SettingsCheck result;
    const QString file{describedPath(path)};
    if (!QFileInfo::exists(path)) {
        result.problems << u"%1: o arquivo de configurações não existe"_s.arg(file);
        return result;
    }
    CSimpleIniW ini;
    configure(ini);
    try {
        load(ini, path);
    } catch (const Error &e) {
        result.problems << u"%1"_s.arg(e.message());
        return result;
    }
    if (!ini.GetSection(kSection)) {
        result.problems << u"%1: falta a seção [%2]"_s.arg(file, QString::fromUtf16(kSection));
        return result;
    }
    int modesOn{0};
    for (const SettingKey *key : settingKeysInReadOrder()) {
        const UChar *value{ini.GetValue(kSection, ucs(key->name), nullptr)};
        if (!value)
            continue;
        const QString text{QString::fromUtf16(value)};
        if (const std::optional<QString> problem{problemOf(*key, text)})
            result.problems << u"%1: %2=%3: %4"_s.arg(file, key->name, text, *problem);
        else if (key->kind == SettingKind::ShopFlag && onOffValue(text).value_or(false))
            ++modesOn;
    }
    result.problems << tlsProblems(ini, file, u""_s) << tlsProblems(ini, file, u"_I"_s);
    // An empty password stands for its credential, which must then be readable where there is one.
    for (const SettingKey *key : settingKeysInReadOrder()) {
        ServerSettings Settings::*server{passwordOf(*key)};
        const UChar *value{server ? ini.GetValue(kSection, ucs(key->name), nullptr) : nullptr};
        if (!server || (value && *value))
            continue;
        if (const QString problem{credential(credentialName(server)).problem}; !problem.isEmpty())
            result.problems << u"%1: %2=: %3"_s.arg(file, key->name, problem);
    }
    if (modesOn > 1)
        result.warnings << u"%1: OPENCART=1 e WORDPRESS=1: os dois modos estão ligados; vale WORDPRESS"_s.arg(file);
    // A monitoring typo is told, never a reason to stop syncing.
    if (const UChar * alertUrl{ini.GetValue(kSection, ucs(u"ALERTA_URL"), nullptr)})
        if (const QString warning{alertAddressWarning(QString::fromUtf16(alertUrl))}; !warning.isEmpty())
            result.warnings << u"%1: %2"_s.arg(file, warning);
    // The file holds the passwords: the group may be the service's, anyone else is too many.
    if (QFileInfo{path}.permissions().testFlag(QFileDevice::ReadOther))
        result.warnings << u"%1: o arquivo guarda senhas e qualquer usuário da máquina pode lê-lo; "
                           "corrija com: chmod o-r %2"_s.arg(file, shellWord(path));
    return result;
}

std::optional<int> ConfigFile::timerInterval(const Settings &settings)
{
    if (settings.tempoecomerce.isEmpty())
        return std::nullopt;
    return toIntStrict(settings.tempoecomerce);
}

} // namespace vitrana
