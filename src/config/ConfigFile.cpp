#include "config/ConfigFile.h"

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

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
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

    QString text(const UChar *key, const QString &fallback) const
    {
        const UChar *value{m_ini.GetValue(kSection, key, nullptr)};
        return value ? QString::fromUtf16(value) : fallback;
    }

    // The integer keys: strict conversion, no leniency.
    int integer(const UChar *key, const QString &fallback) const
    {
        return toIntStrict(text(key, fallback));
    }

    // A numeric field given the text as typed: blanks around it do not count and a blank
    // field holds zero; anything else that is not an integer is an error.
    int number(const UChar *key, const QString &fallback) const
    {
        const QString typed{text(key, fallback).trimmed()};
        return typed.isEmpty() ? 0 : toIntStrict(typed);
    }

    // An integer, "0x" introducing hexadecimal; non-zero is on; a text that is not an
    // integer gives the fallback.
    bool onOff(const UChar *key, bool fallback) const
    {
        const UChar *value{m_ini.GetValue(kSection, key, nullptr)};
        if (!value)
            return fallback;
        const QString raw{QString::fromUtf16(value)};
        if (raw.size() > 2 && raw[0] == u'0' && (raw[1] == u'x' || raw[1] == u'X')) {
            const QStringView digits{QStringView{raw}.mid(2)};
            if (digits.size() > 8)
                return fallback;
            for (const QChar c : digits) {
                if (!isHexDigit(c))
                    return fallback;
            }
            return digits.toUInt(nullptr, 16) != 0;
        }
        const std::optional<int> number{tryToIntStrict(raw)};
        return number ? *number != 0 : fallback;
    }

    // A time field under the mask hh:mm keeps at most its five characters.
    QString time(const UChar *key, const QString &fallback) const
    {
        return text(key, fallback).left(5);
    }

private:
    const CSimpleIniW &m_ini;
};

QString onOffText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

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
    const SectionReader key{ini};

    // One field at a time, straight into settings: a conversion error stops the reading with the
    // fields before it already set. The passwords have no built-in default.
    settings.shop.host = key.text(u"HOST", {});
    settings.shop.database = key.text(u"BANCO", QStringLiteral("ERP"));
    settings.shop.port = key.text(u"PORTA", QStringLiteral("3306"));
    settings.shop.user = key.text(u"USUARIO", QStringLiteral("TAVRO"));
    settings.shop.password = key.text(u"SENHA", {});
    settings.erp.host = key.text(u"HOST_I", {});
    settings.erp.database = key.text(u"BANCO_I", QStringLiteral("ERP"));
    settings.erp.port = key.text(u"PORTA_I", QStringLiteral("3306"));
    settings.erp.user = key.text(u"USUARIO_I", QStringLiteral("TAVRO"));
    settings.erp.password = key.text(u"SENHA_I", {});
    settings.empresa = key.number(u"EMPRESA", QStringLiteral("1"));
    settings.usuario = key.number(u"USUARIO_IMPORTACAO", QStringLiteral("0"));

    const QString zero{QStringLiteral("0")};
    settings.tabela = key.integer(u"TABELA", zero);
    settings.tipomovimento = key.integer(u"TIPOMOVIMENTO", zero);
    settings.setor = key.integer(u"SETOR", zero);
    settings.historico = key.integer(u"HISTORICO", zero);
    settings.situacaopago = key.integer(u"SITUACAOPAGO", zero);
    settings.situacaofinalizado = key.integer(u"SITUACAOFINALIZADO", zero);
    settings.enviado = key.integer(u"SITUACAOENVIADO", zero);
    settings.enviadoexterno = key.integer(u"SITUACAOENVIADOEXT", zero);
    settings.tipoatendimento = key.integer(u"TIPOATENDIMENTO", zero);
    settings.tabela_custo = key.integer(u"TABELACUSTO", zero);
    settings.linguagem = key.integer(u"LINGUAGEM", zero);

    const QString tenSeconds{QStringLiteral("10000")};
    settings.tempoforcavenda = key.text(u"TEMPOFORCADEVENDA", tenSeconds);
    settings.tempomesa = key.text(u"TEMPOMESA", tenSeconds);
    settings.tempoecomerce = key.text(u"TEMPOECOMERCE", tenSeconds);
    settings.tempopedidogastronomico = key.text(u"TEMPOPEDIDOGASTRONOMICO", tenSeconds);

    settings.monitoring = key.onOff(u"MONITORAECOMERCE", false);
    const bool openCart{key.onOff(u"OPENCART", false)};
    const bool wordPress{key.onOff(u"WORDPRESS", false)};
    // With both on, WordPress wins.
    settings.shopMode = wordPress ? ShopMode::WordPress : openCart ? ShopMode::OpenCart : ShopMode::None;

    const QString midnight{QStringLiteral("00:00:00")};
    settings.hora_inicial = key.time(u"HORAINICIAL", midnight);
    settings.hora_final = key.time(u"HORAFINAL", midnight);

    settings.tempoconexao = key.text(u"TEMPO_CONEXAO", {});
    settings.tempoleitura = key.text(u"TEMPO_LEITURA", {});
    settings.tempoescrita = key.text(u"TEMPO_ESCRITA", {});

    settings.wcUrl = key.text(u"WC_URL", {});
    settings.wcConsumerKey = key.text(u"WC_CONSUMER_KEY", {});
    settings.wcConsumerSecret = key.text(u"WC_CONSUMER_SECRET", {});

    settings.historicoDias = key.text(u"HISTORICO_DIAS", {});
    settings.alertaFalhas = key.text(u"ALERTA_FALHAS", {});
    settings.alertaMinutos = key.text(u"ALERTA_MINUTOS", {});
    settings.alertaUrl = key.text(u"ALERTA_URL", {});
    settings.metricasArquivo = key.text(u"METRICAS_ARQUIVO", {});
}

void ConfigFile::write(const QString &path, const Settings &settings)
{
    CSimpleIniW ini;
    configure(ini);
    load(ini, path);

    const QString values[][2]{
        {QStringLiteral("HOST"), settings.shop.host},
        {QStringLiteral("BANCO"), settings.shop.database},
        {QStringLiteral("PORTA"), settings.shop.port},
        {QStringLiteral("USUARIO"), settings.shop.user},
        {QStringLiteral("SENHA"), settings.shop.password},
        {QStringLiteral("HOST_I"), settings.erp.host},
        {QStringLiteral("BANCO_I"), settings.erp.database},
        {QStringLiteral("PORTA_I"), settings.erp.port},
        {QStringLiteral("USUARIO_I"), settings.erp.user},
        {QStringLiteral("SENHA_I"), settings.erp.password},
        {QStringLiteral("EMPRESA"), QString::number(settings.empresa)},
        {QStringLiteral("USUARIO_IMPORTACAO"), QString::number(settings.usuario)},
        {QStringLiteral("TABELA"), QString::number(settings.tabela)},
        {QStringLiteral("TIPOMOVIMENTO"), QString::number(settings.tipomovimento)},
        {QStringLiteral("SETOR"), QString::number(settings.setor)},
        {QStringLiteral("HISTORICO"), QString::number(settings.historico)},
        {QStringLiteral("SITUACAOPAGO"), QString::number(settings.situacaopago)},
        {QStringLiteral("SITUACAOFINALIZADO"), QString::number(settings.situacaofinalizado)},
        {QStringLiteral("TABELACUSTO"), QString::number(settings.tabela_custo)},
        {QStringLiteral("LINGUAGEM"), QString::number(settings.linguagem)},
        {QStringLiteral("SITUACAOENVIADO"), QString::number(settings.enviado)},
        {QStringLiteral("SITUACAOENVIADOEXT"), QString::number(settings.enviadoexterno)},
        {QStringLiteral("TEMPOFORCADEVENDA"), settings.tempoforcavenda},
        {QStringLiteral("TEMPOMESA"), settings.tempomesa},
        {QStringLiteral("TEMPOECOMERCE"), settings.tempoecomerce},
        {QStringLiteral("TEMPOPEDIDOGASTRONOMICO"), settings.tempopedidogastronomico},
        {QStringLiteral("MONITORAECOMERCE"), onOffText(settings.monitoring)},
        {QStringLiteral("OPENCART"), onOffText(settings.shopMode == ShopMode::OpenCart)},
        {QStringLiteral("WORDPRESS"), onOffText(settings.shopMode == ShopMode::WordPress)},
        {QStringLiteral("TIPOATENDIMENTO"), QString::number(settings.tipoatendimento)},
        {QStringLiteral("HORAINICIAL"), settings.hora_inicial},
        {QStringLiteral("HORAFINAL"), settings.hora_final},
        {QStringLiteral("TEMPO_CONEXAO"), settings.tempoconexao},
        {QStringLiteral("TEMPO_LEITURA"), settings.tempoleitura},
        {QStringLiteral("TEMPO_ESCRITA"), settings.tempoescrita},
        {QStringLiteral("WC_URL"), settings.wcUrl},
        {QStringLiteral("WC_CONSUMER_KEY"), settings.wcConsumerKey},
        {QStringLiteral("WC_CONSUMER_SECRET"), settings.wcConsumerSecret},
        {QStringLiteral("HISTORICO_DIAS"), settings.historicoDias},
        {QStringLiteral("ALERTA_FALHAS"), settings.alertaFalhas},
        {QStringLiteral("ALERTA_MINUTOS"), settings.alertaMinutos},
        {QStringLiteral("ALERTA_URL"), settings.alertaUrl},
        {QStringLiteral("METRICAS_ARQUIVO"), settings.metricasArquivo},
    };
    for (const auto &[name, value] : values) {
        // A line break would end the value and start a line of its own in the file.
        if (value.contains(u'\n') || value.contains(u'\r'))
            throw Error{QStringLiteral("The setting %1 holds a line break, which the configuration "
                                       "file cannot store")
                            .arg(name)};
        if (ini.SetValue(kSection, ucs(name), ucs(value)) < 0)
            throw Error{QStringLiteral("Cannot store the key %1 of the configuration").arg(name)};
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
