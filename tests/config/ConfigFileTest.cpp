// Reading and writing the settings file: defaults, typed values, errors and what is kept.
#include "QtPrinters.h"

#include "config/ConfigFile.h"
#include "config/Settings.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <iostream>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vitrana {
namespace {

const QStringList kSavingOrder{u"HOST"_s,
                               u"BANCO"_s,
                               u"PORTA"_s,
                               u"USUARIO"_s,
                               u"SENHA"_s,
                               u"HOST_I"_s,
                               u"BANCO_I"_s,
                               u"PORTA_I"_s,
                               u"USUARIO_I"_s,
                               u"SENHA_I"_s,
                               u"EMPRESA"_s,
                               u"USUARIO_IMPORTACAO"_s,
                               u"TABELA"_s,
                               u"TIPOMOVIMENTO"_s,
                               u"SETOR"_s,
                               u"HISTORICO"_s,
                               u"SITUACAOPAGO"_s,
                               u"SITUACAOFINALIZADO"_s,
                               u"TABELACUSTO"_s,
                               u"LINGUAGEM"_s,
                               u"SITUACAOENVIADO"_s,
                               u"SITUACAOENVIADOEXT"_s,
                               u"TEMPOFORCADEVENDA"_s,
                               u"TEMPOMESA"_s,
                               u"TEMPOECOMERCE"_s,
                               u"TEMPOPEDIDOGASTRONOMICO"_s,
                               u"MONITORAECOMERCE"_s,
                               u"OPENCART"_s,
                               u"WORDPRESS"_s,
                               u"TIPOATENDIMENTO"_s,
                               u"HORAINICIAL"_s,
                               u"HORAFINAL"_s,
                               u"TEMPO_CONEXAO"_s,
                               u"TEMPO_LEITURA"_s,
                               u"TEMPO_ESCRITA"_s,
                               u"WC_URL"_s,
                               u"WC_CONSUMER_KEY"_s,
                               u"WC_CONSUMER_SECRET"_s,
                               u"HISTORICO_DIAS"_s,
                               u"ALERTA_FALHAS"_s,
                               u"ALERTA_MINUTOS"_s,
                               u"ALERTA_URL"_s,
                               u"METRICAS_ARQUIVO"_s,
                               u"SSL"_s,
                               u"SSL_CA"_s,
                               u"SSL_CERT"_s,
                               u"SSL_CHAVE"_s,
                               u"SSL_I"_s,
                               u"SSL_CA_I"_s,
                               u"SSL_CERT_I"_s,
                               u"SSL_CHAVE_I"_s,
                               u"CONFERENCIA_DIAS"_s,
                               u"CONFERENCIA_DIARIA"_s,
                               u"PEDIDOS_DESDE"_s,
                               u"SITUACOES_IGNORADAS"_s};

class ConfigFileTest : public ::testing::Test
{
protected:
    // An invalid temporary directory would leave every path pointing nowhere. The assertion stops
    // the test before any helper touches the file.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(u"MONITOR.INI"_s); }

    // Writes raw bytes, replacing whatever the file held, so tests can feed forms
    // ConfigFile::write itself never produces: a byte-order signature, CR LF line ends,
    // single-byte Latin-1 text or an unterminated last line.
    void writeFile(const QByteArray &content) const
    {
        QFile file{path()};
        // An ASSERT inside a helper returns only from the helper. The calling test carries on, and
        // its later expectations then report on a missing or stale file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // As the program saves it; the check warns of a file others may read.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // look the same here. The byte-exact comparisons in the writeSetting test rely on this only
    // after each case has written something.
    QByteArray fileContent() const
    {
        QFile file{path()};
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
    }

    // key=value lines of the file, section headers as "[NAME]".
    QStringList lines() const
    {
        QStringList result;
        // Splitting on '\n' and trimming drops the CR of Windows line ends and all blank lines.
        // Tests built on lines() therefore ignore line-end style and spacing, and the
        // byte-for-byte tests use fileContent instead.
        for (const QString &line : QString::fromUtf8(fileContent()).split(u'\n')) {
            if (!line.trimmed().isEmpty())
                result.append(line.trimmed());
        }
        return result;
    }

    // Reads into a freshly built Settings, so every key absent from the content shows what
    // ConfigFile::read leaves there. An exception from the read goes straight to the caller, and
    // the content stays on disk for later checks.
    Settings readFile(const QByteArray &content) const
    {
        writeFile(content);
        Settings settings;
        ConfigFile::read(path(), settings);
        return settings;
    }

    QTemporaryDir m_dir;
};

// Every field with a value that differs from both the initial value and the missing-key default.
Settings distinctiveSettings()
{
    // Each field is given a value of its own so that a round trip or a saved file shows at once
    // which key was dropped, misread or written under the wrong name.
    Settings s;
    s.shop.host = u"loja.example"_s;
    s.shop.database = u"loja"_s;
    s.shop.port = u"3307"_s;
    s.shop.user = u"lojista"_s;
    // The semicolon, '#' and '=' are characters an INI reader could take for a comment start or a
    // separator, and the accented letter tests non-ASCII text. WritesTheKeysInSavingOrder and
    // RoundTripKeepsEveryField both expect this value back whole.
    s.shop.password = u"sênha;#=x"_s;
    s.erp.host = u"erp.local"_s;
    s.erp.database = u"erp2"_s;
    s.erp.port = u"3308"_s;
    s.erp.user = u"operador"_s;
    s.erp.password = u"outra senha"_s;
    s.empresa = 3;
    s.usuario = 4;
    s.tabela = 5;
    s.tipomovimento = 6;
    s.setor = 7;
    s.historico = 8;
    s.situacaopago = 9;
    s.situacaofinalizado = 10;
    s.enviado = 11;
    s.enviadoexterno = 12;
    // Negative on purpose: WritesTheKeysInSavingOrder looks for TIPOATENDIMENTO=-13, so a sign
    // lost on writing shows up.
    s.tipoatendimento = -13;
    s.tabela_custo = 14;
    s.linguagem = 15;
    s.tempoforcavenda = u"20000"_s;
    s.tempomesa = u"30000"_s;
    s.tempoecomerce = u"40000"_s;
    s.tempopedidogastronomico = u"50000"_s;
    s.monitoring = true;
    // With monitoring on and this mode chosen, the saved switch lines must read
    // MONITORAECOMERCE=1, OPENCART=0 and WORDPRESS=1. The unselected mode is written as 0, not
    // left out.
    s.shopMode = ShopMode::WordPress;
    s.hora_inicial = u"07:30"_s;
    s.hora_final = u"22:15"_s;
    s.tempoconexao = u"5"_s;
    s.tempoleitura = u"90"_s;
    s.tempoescrita = u"30"_s;
    s.wcUrl = u"https://loja.example/"_s;
    s.wcConsumerKey = u"ck_123"_s;
    s.wcConsumerSecret = u"cs_456"_s;
    return s;
}

TEST_F(ConfigFileTest, MonitoringAndOpenCartAloneTakeTheDefaults)
{
    const Settings s{readFile("[VITRANA]\nMONITORAECOMERCE=1\nOPENCART=1\n")};

    EXPECT_TRUE(s.monitoring);
    EXPECT_EQ(s.shopMode, ShopMode::OpenCart);
    EXPECT_EQ(s.shop.host, QString{});
    EXPECT_EQ(s.shop.database, u"ERP"_s);
    EXPECT_EQ(s.erp.database, u"ERP"_s);
    EXPECT_EQ(s.shop.port, u"3306"_s);
    EXPECT_EQ(s.erp.port, u"3306"_s);
    EXPECT_EQ(s.shop.user, u"TAVRO"_s);
    EXPECT_EQ(s.erp.user, u"TAVRO"_s);
    EXPECT_EQ(s.shop.password, QString{});
    EXPECT_EQ(s.erp.password, QString{});
    EXPECT_EQ(s.empresa, 1);
    for (const int code :
         {s.usuario, s.tabela, s.tipomovimento, s.setor, s.historico, s.situacaopago, s.situacaofinalizado, s.enviado,
          s.enviadoexterno, s.tipoatendimento, s.tabela_custo, s.linguagem})
        EXPECT_EQ(code, 0);
    EXPECT_EQ(s.tempoecomerce, u"10000"_s);
    // timerInterval turns the text field into an int. Here the missing-key default text "10000"
    // gives 10000.
    EXPECT_EQ(ConfigFile::timerInterval(s), 10000);
    EXPECT_EQ(s.hora_inicial, u"00:00"_s);
    // Empty: the links take their default timeouts.
    EXPECT_EQ(s.tempoconexao, QString{});
    EXPECT_EQ(s.tempoleitura, QString{});
    EXPECT_EQ(s.tempoescrita, QString{});
    EXPECT_EQ(s.wcUrl, QString{});
}

TEST_F(ConfigFileTest, MissingFileSelectsNothing)
{
    Settings s;
    ConfigFile::read(m_dir.filePath(u"absent.ini"_s), s);
    EXPECT_FALSE(s.monitoring);
    EXPECT_EQ(s.shopMode, ShopMode::None);
    EXPECT_EQ(s.shop.database, u"ERP"_s);
    EXPECT_EQ(s.tabela, 0);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"absent.ini"_s)));
}

TEST_F(ConfigFileTest, TimerInterval)
{
    struct Case
    {
        QByteArray file;
        std::optional<int> interval;
    };
    const std::initializer_list<Case> cases{
        {"[VITRANA]\nTEMPOECOMERCE=\n", std::nullopt},
        {"[VITRANA]\n", 10000},
        {"[VITRANA]\nTEMPOECOMERCE=0\n", 0},
        {"[VITRANA]\nTEMPOECOMERCE=60000\n", 60000},
    };
    for (const Case &c : cases) {
        const Settings s{readFile(c.file)};
        EXPECT_EQ(ConfigFile::timerInterval(s), c.interval) << c.file.toStdString();
    }
    // An empty TEMPOECOMERCE gives no interval, and initialTimerInterval, expected to be 300000,
    // is what a caller falls back to. An absent key gives 10000 instead, so empty and absent are
    // different cases.
    EXPECT_EQ(ConfigFile::timerInterval(readFile("[VITRANA]\nTEMPOECOMERCE=\n"))
                  .value_or(ConfigFile::initialTimerInterval),
              300000);

    // Text that is not an integer is neither nullopt nor 0: timerInterval throws ConversionError,
    // so every caller must be ready to catch it.
    Settings bad;
    bad.tempoecomerce = u"5 min"_s;
    EXPECT_THROW(ConfigFile::timerInterval(bad), ConversionError);
}

TEST_F(ConfigFileTest, OnOffValues)
{
    struct Case
    {
        QByteArray lines;
        bool monitoring;
        bool openCart;
        bool wordPress;
    };
    // Traced through the rows: a 0x or 0X prefix reads as hexadecimal, so 0x10 is 16 and on. Any
    // nonzero integer counts as on, -1 and 2 included. Text that does not parse counts as off:
    // "sim", "true", a bare "0x", "0xZ1", and 0x1FFFFFFFF, which is too wide for 32 bits. When
    // both modes are on, the WORDPRESS one wins whichever line comes first.
    const std::initializer_list<Case> cases{
        {"MONITORAECOMERCE=1\nOPENCART=1\nWORDPRESS=1\n", true, false, true},
        {"OPENCART=1\nWORDPRESS=0\n", false, true, false},
        {"OPENCART=0\nWORDPRESS=1\n", false, false, true},
        {"WORDPRESS=1\nOPENCART=1\n", false, false, true},
        {"MONITORAECOMERCE=0x10\nOPENCART=0X1\n", true, true, false},
        {"MONITORAECOMERCE=0x0\nOPENCART=-1\n", false, true, false},
        {"MONITORAECOMERCE=sim\nOPENCART=0x\nWORDPRESS=0xZ1\n", false, false, false},
        {"MONITORAECOMERCE=2\nOPENCART=true\nWORDPRESS=0x1FFFFFFFF\n", true, false, false},
    };
    for (const Case &c : cases) {
        const Settings s{readFile("[VITRANA]\n" + c.lines)};
        EXPECT_EQ(s.monitoring, c.monitoring) << c.lines.toStdString();
        EXPECT_EQ(s.shopMode == ShopMode::OpenCart, c.openCart) << c.lines.toStdString();
        EXPECT_EQ(s.shopMode == ShopMode::WordPress, c.wordPress) << c.lines.toStdString();
    }
}

TEST_F(ConfigFileTest, BadIntegerStopsTheReadingThere)
{
    writeFile("[VITRANA]\nHOST=loja\nEMPRESA=7\nTABELA=5\nTIPOMOVIMENTO=abc\nSETOR=9\n"
              "MONITORAECOMERCE=1\nTEMPOECOMERCE=500\nHORAINICIAL=08:00\n");
    Settings s;
    try {
        ConfigFile::read(path(), s);
        // FAIL ends the test, so the expectations below are only reached after the catch block has
        // run.
        FAIL() << "no error";
    } catch (const ConversionError &error) {
        // The message quotes the offending value as written in the file, not the key.
        EXPECT_EQ(error.message(), u"'abc' is not a valid integer value"_s);
    }
    // Read before the fault.
    EXPECT_EQ(s.shop.host, u"loja"_s);
    // BANCO is absent, so it takes its default before the faulty line. Keys before TIPOMOVIMENTO
    // are applied even though the read as a whole throws.
    EXPECT_EQ(s.shop.database, u"ERP"_s);
    EXPECT_EQ(s.empresa, 7);
    EXPECT_EQ(s.tabela, 5);
    // Initial values from the fault on.
    const Settings initial;
    // Every key after the bad integer, text or time fields included, keeps the initial Settings
    // value. A caller that catches the error must not treat the Settings as either untouched or
    // fully read.
    EXPECT_EQ(s.tipomovimento, initial.tipomovimento);
    EXPECT_EQ(s.setor, initial.setor);
    EXPECT_EQ(s.monitoring, initial.monitoring);
    EXPECT_EQ(s.shopMode, initial.shopMode);
    EXPECT_EQ(s.tempoecomerce, initial.tempoecomerce);
    EXPECT_EQ(s.hora_inicial, initial.hora_inicial);
}

TEST_F(ConfigFileTest, NumericFieldsTakeTypedText)
{
    // Blanks around the digits are accepted, and an empty integer value reads as 0 rather than
    // raising an error.
    EXPECT_EQ(readFile("[VITRANA]\nEMPRESA= 12 \n").empresa, 12);
    EXPECT_EQ(readFile("[VITRANA]\nEMPRESA=\n").empresa, 0);

    writeFile("[VITRANA]\nBANCO=loja\nEMPRESA=1a\n");
    Settings s;
    // Again the read is partial: BANCO before the bad EMPRESA is applied, and USUARIO_IMPORTACAO
    // after it keeps its initial value.
    EXPECT_THROW(ConfigFile::read(path(), s), ConversionError);
    EXPECT_EQ(s.shop.database, u"loja"_s);
    EXPECT_EQ(s.usuario, Settings{}.usuario);
}

TEST_F(ConfigFileTest, ReadsTheFileFormsAnOperatorMayHave)
{
    // Key case, blanks around "=", a UTF-8 signature, comments, an ANSI (Latin-1) file.
    EXPECT_EQ(readFile("[vitrana]\nhost = loja\n").shop.host, u"loja"_s);
    // The UTF-8 signature and the CR of each CR LF are stripped before parsing, and the two-byte
    // UTF-8 letter is decoded as UTF-8.
    EXPECT_EQ(readFile("\xEF\xBB\xBF[VITRANA]\r\nSENHA=s\xC3\xA3o\r\n").shop.password, u"são"_s);
    EXPECT_EQ(readFile("; set by hand\n[VITRANA]\nBANCO=loja\n").shop.database, u"loja"_s);
    // The single byte here is not valid UTF-8, so the file is taken as Latin-1 and gives the same
    // password as the UTF-8 line above.
    EXPECT_EQ(readFile("[VITRANA]\nSENHA=s\xE3o\n").shop.password, u"são"_s);
    // Keys of other sections are not settings.
    EXPECT_EQ(readFile("[OUTRA]\nHOST=x\n").shop.host, QString{});
}

TEST_F(ConfigFileTest, TimeFieldsKeepHoursAndMinutes)
{
    // HORAINICIAL and HORAFINAL keep hours and minutes only: "23:00:00" loses its seconds, and
    // "18:30" is kept as it is.
    const Settings s{readFile("[VITRANA]\nHORAINICIAL=18:30\nHORAFINAL=23:00:00\n")};
    EXPECT_EQ(s.hora_inicial, u"18:30"_s);
    EXPECT_EQ(s.hora_final, u"23:00"_s);
}

TEST_F(ConfigFileTest, RoundTripKeepsEveryField)
{
    for (const Settings &original : {distinctiveSettings(), Settings{}}) {
        ConfigFile::write(path(), original);
        Settings back;
        // back starts with the opposite monitoring flag and a different shop mode. A read that
        // skipped those keys would then leave values unlike the original, instead of matching by
        // chance. Both distinctive and default Settings go through this.
        back.monitoring = !original.monitoring;
        back.shopMode = original.shopMode == ShopMode::WordPress ? ShopMode::OpenCart : ShopMode::WordPress;
        ConfigFile::read(path(), back);
        // EXPECT_TRUE on == prints no field values when it fails. The two checks below name the
        // password and the mode if they differ.
        EXPECT_TRUE(back == original);
        EXPECT_EQ(back.shop.password, original.shop.password);
        EXPECT_EQ(back.shopMode, original.shopMode);
    }
}

TEST_F(ConfigFileTest, WritesTheKeysInSavingOrder)
{
    ConfigFile::write(path(), distinctiveSettings());

    QStringList keys;
    QStringList onOff;
    const QStringList written{lines()};
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.front(), u"[VITRANA]"_s);
    // The header is skipped, and each remaining line must have '=' after at least one character.
    // Comparing keys to kSavingOrder then proves each key is written once, in that order, and that
    // nothing else sits in the section.
    for (const QString &line : written.mid(1)) {
        const qsizetype equals{line.indexOf(u'=')};
        ASSERT_GT(equals, 0) << line.toStdString();
        keys.append(line.left(equals));
        if (line.startsWith(u"MONITORAECOMERCE="_s) || line.startsWith(u"OPENCART="_s)
            || line.startsWith(u"WORDPRESS="_s))
            onOff.append(line);
    }
    EXPECT_EQ(keys, kSavingOrder);
    // The switches are written as 1 or 0, never as words, which matches what OnOffValues shows the
    // reading takes.
    EXPECT_EQ(onOff, (QStringList{u"MONITORAECOMERCE=1"_s, u"OPENCART=0"_s, u"WORDPRESS=1"_s}));
    EXPECT_TRUE(written.contains(u"TIPOATENDIMENTO=-13"_s));
    EXPECT_TRUE(written.contains(u"SENHA=sênha;#=x"_s));
}

TEST_F(ConfigFileTest, KeepsOtherKeysAndSections)
{
    // The file holds a comment, another section with a blank line after it, a key unknown to
    // Settings, and stale values for two known keys.
    writeFile("; comentario\n[OUTRA]\nX=1\n\n[VITRANA]\nEXTRA=fica\nHOST=antigo\nTABELA=9\n");
    Settings s;
    s.shop.host = u"novo"_s;
    // Write merges into the existing file rather than replacing it: known keys take the values
    // from s, and everything else in the file stays.
    ConfigFile::write(path(), s);

    const QStringList written{lines()};
    for (const QString &line :
         {u"; comentario"_s, u"[OUTRA]"_s, u"X=1"_s, u"EXTRA=fica"_s, u"HOST=novo"_s, u"TABELA=1"_s})
        EXPECT_TRUE(written.contains(line)) << line.toStdString();
    // The old HOST line is replaced, not left beside the new one. A duplicate would leave it
    // uncertain which value a later read takes.
    EXPECT_FALSE(written.contains(u"HOST=antigo"_s));
    // The existing section is reused, and no second [VITRANA] header is appended.
    EXPECT_EQ(written.count(u"[VITRANA]"_s), 1);
}

// One key written for the operator (the window's answer to where the order import starts): that
// line alone changes, whatever else the file holds and however it is written.
TEST_F(ConfigFileTest, WriteKeyChangesThatOneLineAndKeepsTheRestOfTheFileByteForByte)
{
    struct Case
    {
        const char *what;
        QByteArray before;
        QByteArray after;
    };
    // clang-format off
    const QList<Case> cases{
        {"beside its commented-out entry, comments and an empty password kept",
         "; servers\n[VITRANA]\nHOST=loja\nSENHA=\n; where the import starts\n;PEDIDOS_DESDE=2026-12-15 09:00\n"
         "; statuses\n;SITUACOES_IGNORADAS=7\n",
         "; servers\n[VITRANA]\nHOST=loja\nSENHA=\n; where the import starts\n;PEDIDOS_DESDE=2026-12-15 09:00\n"
         "PEDIDOS_DESDE=TUDO\n; statuses\n;SITUACOES_IGNORADAS=7\n"},
        {"a value there already, in another case and with blanks",
         "[vitrana]\npedidos_desde = 2020-01-01\nHOST=loja\n",
         "[vitrana]\nPEDIDOS_DESDE=TUDO\nHOST=loja\n"},
        {"at the end of its section, not in the next one",
         "[VITRANA]\nHOST=loja\n\n[OUTRA]\nPEDIDOS_DESDE=x\n",
         "[VITRANA]\nHOST=loja\nPEDIDOS_DESDE=TUDO\n\n[OUTRA]\nPEDIDOS_DESDE=x\n"},
        {"Windows line ends, the last line without one",
         "[VITRANA]\r\nHOST=loja",
         "[VITRANA]\r\nHOST=loja\r\nPEDIDOS_DESDE=TUDO\r\n"},
        {"an ANSI file stays ANSI",
         "[VITRANA]\nSENHA=s\xE3o\n",
         "[VITRANA]\nSENHA=s\xE3o\nPEDIDOS_DESDE=TUDO\n"},
        {"no section", "[OUTRA]\nX=1\n", "[OUTRA]\nX=1\n\n[VITRANA]\nPEDIDOS_DESDE=TUDO\n"},
        {"no file", {}, "[VITRANA]\nPEDIDOS_DESDE=TUDO\n"},
    };
    // clang-format on
    Settings answered;
    // Only pedidosDesde is set. writeSetting takes a pointer to that member and writes that key
    // alone, so the default values of the other fields must not reach the file.
    answered.pedidosDesde = u"TUDO"_s;
    for (const Case &c : cases) {
        // Each case starts from an empty directory: either the bytes in before, or no file at all.
        QFile::remove(path());
        // The "no file" case has a null before, so isNull tells it apart from a case whose content
        // is merely empty.
        if (!c.before.isNull())
            writeFile(c.before);
        // Traced through the cases: an existing key is rewritten in place as PEDIDOS_DESDE=TUDO,
        // in upper case and without blanks, while the section header keeps its case. A
        // commented-out entry is left alone, and the new line goes right after it. Without an
        // entry, the line goes after the section's last non-blank line, before a blank line and
        // the next section. The file's own line ends are reused, and a missing final line end is
        // added.
        ConfigFile::writeSetting(path(), answered, &Settings::pedidosDesde);
        EXPECT_EQ(fileContent(), c.after) << c.what;
        Settings s;
        ConfigFile::read(path(), s);
        EXPECT_EQ(s.pedidosDesde, u"TUDO"_s) << c.what;
        // A newly created file is likewise kept unreadable by group and others, as writeFile's
        // rewritten files are.
        EXPECT_EQ(QFileInfo{path()}.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions{})
            << c.what;
    }

    writeFile("[VITRANA]\nHOST=loja\n");
    // A line break in the value would slip a second key into the file. writeSetting throws Error
    // instead, and the comparison below shows the file is not touched at all.
    answered.pedidosDesde = u"TUDO\nHOST=outro"_s;
    EXPECT_THROW(ConfigFile::writeSetting(path(), answered, &Settings::pedidosDesde), Error);
    EXPECT_EQ(fileContent(), QByteArray{"[VITRANA]\nHOST=loja\n"});
}

TEST_F(ConfigFileTest, FileIsOwnerOnly)
{
    // EXPECT rather than ASSERT, because ASSERT macros need a function returning void, and this
    // lambda returns the mode. A failed stat leaves info zeroed, so the mode comparison fails too.
    const auto mode = [this] {
        struct stat info
        {};
        EXPECT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
        // Masking with 07777 keeps the setuid, setgid and sticky bits, so any extra bit also fails
        // the 0600 comparison.
        return info.st_mode & 07777;
    };

    ConfigFile::write(path(), Settings{});
    EXPECT_EQ(mode(), 0600u);

    // A file left readable by others is tightened on the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    // Saving over a file left at 0644 brings it back to 0600, so write sets the mode on existing
    // files as well as on new ones.
    ConfigFile::write(path(), distinctiveSettings());
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(ConfigFileTest, WriteFailureIsAnErrorWithoutSecrets)
{
    const Settings s{distinctiveSettings()};
    // The parent directories do not exist, and the check at the end shows write creates neither
    // them nor the file.
    const QString unreachable{m_dir.filePath(u"no/such/dir/MONITOR.INI"_s)};
    try {
        ConfigFile::write(unreachable, s);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(u"MONITOR.INI"_s)) << error.what();
        // The error names the file but leaves out the passwords of both links. Error messages can
        // end up in logs.
        EXPECT_FALSE(error.message().contains(s.shop.password)) << error.what();
        EXPECT_FALSE(error.message().contains(s.erp.password)) << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(unreachable));
}

TEST_F(ConfigFileTest, LineBreakInAValueIsRefused)
{
    writeFile("[VITRANA]\nHOST=antigo\n");
    Settings s;
    // Saved as written, this password would add its own HOST line to the file.
    s.shop.password = u"x\nHOST=outro"_s;
    try {
        ConfigFile::write(path(), s);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(u"SENHA"_s)) << error.what();
        EXPECT_FALSE(error.message().contains(u"outro"_s)) << error.what();
    }
    // The refusal comes before anything reaches the disk: the old content is unchanged byte for
    // byte, not truncated or half written.
    EXPECT_EQ(fileContent(), QByteArray{"[VITRANA]\nHOST=antigo\n"});
}

TEST(ConfigFileDefaultPath, LiesBesideTheExecutable)
{
    // /proc/self/exe is the running test binary, so its canonical directory is the directory
    // beside the executable, with links resolved.
    const QString executableDir{QFileInfo{u"/proc/self/exe"_s}.canonicalPath()};
    const QString expected{QDir{executableDir}.filePath(u"MONITOR.INI"_s)};
    EXPECT_EQ(ConfigFile::defaultPath(), expected);

    // QCoreApplication keeps a reference to argc and uses argv for its whole lifetime. Both are
    // declared before the application object, so they outlive it.
    int argc{1};
    char name[]{"app_tests"};
    char *argv[]{name, nullptr};
    const QCoreApplication application{argc, argv};
    // The same path with and without an application object, so defaultPath can be called before
    // one exists.
    EXPECT_EQ(ConfigFile::defaultPath(), expected);
}

// Values the reading takes as they are described are no problem for the check; the others are
// named one line each, with the key and the value as written.
TEST_F(ConfigFileTest, CheckNamesWhatARunCannotUseAndAcceptsWhatTheReadingTakes)
{
    struct Case
    {
        QByteArray lines;
        QStringList problems; ///< after "FILE: "
        QStringList warnings;
    };
    // Lenient values such as HORAINICIAL=qualquer or TEMPOMESA=dez are no problem: they pass the
    // check because the reading takes them as they are. Ranges are enforced where a run needs
    // them, ports 0 to 65535 and TEMPO_* 1 to 3600 seconds. An empty TEMPO_* or TEMPOECOMERCE
    // passes, and the keyword TUDO is accepted in lower case.
    const Case cases[] = {
        {"TEMPOECOMERCE=\n", {}, {}},
        {"TEMPOECOMERCE=0\nTEMPO_LEITURA=\nTEMPO_CONEXAO=1\nTEMPO_ESCRITA=3600\n", {}, {}},
        {"EMPRESA= 7 \nUSUARIO_IMPORTACAO=\nMONITORAECOMERCE=0x1\nHORAINICIAL=qualquer\n", {}, {}},
        {"WC_URL=http://x\nTEMPOMESA=dez\n", {}, {}},
        {"PORTA_I=70000\n", {u"PORTA_I=70000: a porta deve ser de 0 a 65535"_s}, {}},
        {"TEMPO_ESCRITA=0\nTABELA=3a\n",
         {u"TABELA=3a: não é um número inteiro"_s,
          u"TEMPO_ESCRITA=0: deve ser um número inteiro de segundos de 1 a 3600"_s},
         {}},
        {"OPENCART=1\nWORDPRESS=1\n", {}, {u"OPENCART=1 e WORDPRESS=1: os dois modos estão ligados; vale WORDPRESS"_s}},
        {"WORDPRESS=talvez\n", {u"WORDPRESS=talvez: deve ser 0 (desligado) ou 1 (ligado)"_s}, {}},
        {"PEDIDOS_DESDE=tudo\nSITUACOES_IGNORADAS= 7, 16 \n", {}, {}},
        {"PEDIDOS_DESDE=2026-12-15 09:30\nSITUACOES_IGNORADAS=nenhuma\n", {}, {}},
        {"PEDIDOS_DESDE=15/12/2026\nSITUACOES_IGNORADAS=7;16\n",
         {u"PEDIDOS_DESDE=15/12/2026: deve ser AAAA-MM-DD, AAAA-MM-DD HH:MM ou TUDO"_s,
          u"SITUACOES_IGNORADAS=7;16: deve ser uma lista de situações da loja separadas por vírgulas, ou NENHUMA"_s},
         {}},
    };
    for (const Case &c : cases) {
        writeFile("[VITRANA]\n" + c.lines);
        // check takes a path rather than Settings, so it sees the values as written. That is why
        // its messages can quote KEY=value exactly.
        const SettingsCheck check = ConfigFile::check(path());
        QStringList problems, warnings;
        for (const QString &p : c.problems)
            problems << path() + u": "_s + p;
        for (const QString &w : c.warnings)
            warnings << path() + u": "_s + w;
        // Whole lists are compared, so order matters. The file lists TEMPO_ESCRITA before TABELA,
        // yet TABELA's problem comes first, which matches their order in kSavingOrder rather than
        // the file's.
        EXPECT_EQ(check.problems, problems) << c.lines.toStdString();
        EXPECT_EQ(check.warnings, warnings) << c.lines.toStdString();
    }
}

// A TLS mode the link does not know, and a client certificate or key (or VERIFICAR's authority)
// that cannot be read, are refused with their key: the client library would take an unreadable
// file for a failed handshake.
TEST_F(ConfigFileTest, CheckRefusesTlsModesAndFilesALinkCannotUse)
{
    // Any path the check can read passes, as the second case shows with the settings file's own
    // path under VERIFICAR.
    const QByteArray readable = QFile::encodeName(path());
    const QByteArray missing = QFile::encodeName(m_dir.filePath(u"nada.pem"_s));
    const QString missingText = QFile::decodeName(missing);
    const QString unreadable = u": o arquivo não existe ou não pode ser lido"_s;
    struct Case
    {
        QByteArray lines;
        QStringList problems; ///< after "FILE: "
    };
    // Per these rows, the CA file is checked only under VERIFICAR, and SSL_CHAVE is checked even
    // with SSL empty. Under DESATIVADO no file is checked.
    const Case cases[] = {
        {"SSL=\nSSL_I=preferido\n", {}},
        {"SSL=verificar\nSSL_CA=" + readable + "\nSSL_CERT=" + readable + "\nSSL_CHAVE=" + readable + "\n", {}},
        {"SSL=TALVEZ\nSSL_I=SIM\n",
         {u"SSL=TALVEZ: deve ser DESATIVADO, PREFERIDO, EXIGIDO ou VERIFICAR"_s,
          u"SSL_I=SIM: deve ser DESATIVADO, PREFERIDO, EXIGIDO ou VERIFICAR"_s}},
        {"SSL_CHAVE=" + missing + "\n", {u"SSL_CHAVE="_s + missingText + unreadable}},
        {"SSL_I=EXIGIDO\nSSL_CERT_I=" + missing + "\nSSL_CHAVE_I=" + missing + "\n",
         {u"SSL_CERT_I="_s + missingText + unreadable, u"SSL_CHAVE_I="_s + missingText + unreadable}},
        {"SSL_I=VERIFICAR\nSSL_CA_I=" + missing + "\n", {u"SSL_CA_I="_s + missingText + unreadable}},
        // The authority serves only VERIFICAR, and plain text reads no file at all.
        {"SSL=EXIGIDO\nSSL_CA=" + missing + "\nSSL_I=DESATIVADO\nSSL_CHAVE_I=" + missing + "\n", {}},
        {"SSL_CERT=" + QFile::encodeName(m_dir.path()) + "\n", {u"SSL_CERT="_s + m_dir.path() + unreadable}},
    };
    // Each case rewrites the whole file, so no key carries over from an earlier case.
    for (const Case &c : cases) {
        writeFile("[VITRANA]\n" + c.lines);
        QStringList problems;
        for (const QString &p : c.problems)
            problems << path() + u": "_s + p;
        EXPECT_EQ(ConfigFile::check(path()).problems, problems) << c.lines.toStdString();
    }
}

} // namespace
} // namespace vitrana

namespace vitrana {
namespace {

// The file holds the passwords: readable by others it draws a warning with the command that
// mends it; by the owner and the group (a service's) it does not.
TEST_F(ConfigFileTest, CheckWarnsOfAFileOthersMayReadWithItsChmod)
{
    const struct
    {
        mode_t mode;
        bool warned;
    } cases[] = {{0600, false}, {0640, false}, {0604, true}, {0644, true}, {0666, true}};
    // The content stays the same across cases. Only the mode changes, so any warning comes from
    // the permissions alone.
    writeFile("[VITRANA]\nOPENCART=1\n");
    for (const auto &c : cases) {
        // chmod sets the exact mode, whatever the umask, which writeFile's setPermissions alone
        // would not cover for 0604 or 0666.
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), c.mode), 0);
        const SettingsCheck check = ConfigFile::check(path());
        const QStringList expected{
            path() + u": o arquivo guarda senhas e qualquer usuário da máquina pode lê-lo; corrija com: chmod o-r "_s
            + path()};
        // std::oct prints the failing case's mode in octal, as chmod takes it.
        EXPECT_EQ(check.warnings, c.warned ? expected : QStringList{}) << std::oct << c.mode;
        EXPECT_TRUE(check.problems.isEmpty());
    }
}

// systemd's credentials: an empty or missing password takes its credential, a password in the
// file wins, and saving never puts a credential into the file.
TEST_F(ConfigFileTest, AnEmptyPasswordTakesItsCredentialWhichSavingLeavesOutOfTheFile)
{
    QTemporaryDir credentials;
    // The credential name is the file name under CREDENTIALS_DIRECTORY: vitrana.senha for the
    // shop's SENHA, vitrana.senha_i for the ERP's SENHA_I.
    const auto put = [&credentials](const QString &name, const QByteArray &bytes) {
        QFile file{credentials.filePath(name)};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(u"vitrana.senha"_s, "segredo da loja\n\n");
    put(u"vitrana.senha_i"_s, "segredo do erp\n");
    qputenv("CREDENTIALS_DIRECTORY", credentials.path().toUtf8());
    // The guard unsets the variable on every way out, a failed ASSERT included, so later tests
    // read no credentials. The unset further down runs it early, and running it twice is harmless.
    const auto unset = qScopeGuard([] { qunsetenv("CREDENTIALS_DIRECTORY"); });

    struct Case
    {
        QByteArray file;
        QString shop;
        QString shopCredential;
        QString erp;
        QString erpCredential;
    };
    // passwordCredential records which credential a password came from. It stays empty when the
    // file's own password is used.
    const QList<Case> cases{
        // One trailing newline goes, a second one is the secret's own.
        {"[VITRANA]\nSENHA=\n", u"segredo da loja\n"_s, u"vitrana.senha"_s, u"segredo do erp"_s, u"vitrana.senha_i"_s},
        {"[VITRANA]\nSENHA=do arquivo\nSENHA_I=\n", u"do arquivo"_s, {}, u"segredo do erp"_s, u"vitrana.senha_i"_s},
    };
    for (const Case &c : cases) {
        const Settings s{readFile(c.file)};
        EXPECT_EQ(s.shop.password, c.shop) << c.file.constData();
        EXPECT_EQ(s.shop.passwordCredential, c.shopCredential) << c.file.constData();
        EXPECT_EQ(s.erp.password, c.erp) << c.file.constData();
        EXPECT_EQ(s.erp.passwordCredential, c.erpCredential) << c.file.constData();
    }

    // Saved from the window: the ERP password typed there goes in (typing makes it the window's),
    // the shop's credential does not.
    Settings s{readFile("[VITRANA]\nHOST=loja\n")};
    s.erp.password = u"digitada"_s;
    // Clearing passwordCredential marks the ERP password as typed, so write puts it into the file.
    // The shop password keeps its credential name and is written as an empty SENHA=.
    s.erp.passwordCredential.clear();
    ConfigFile::write(path(), s);
    EXPECT_TRUE(lines().contains(u"SENHA="_s)) << lines().join(u'\n').toStdString();
    EXPECT_TRUE(lines().contains(u"SENHA_I=digitada"_s)) << lines().join(u'\n').toStdString();
    EXPECT_FALSE(fileContent().contains("segredo"));

    // Without the directory, nothing stands in.
    qunsetenv("CREDENTIALS_DIRECTORY");
    // Without CREDENTIALS_DIRECTORY, an empty SENHA stays empty and no credential name is
    // recorded.
    const Settings plain{readFile("[VITRANA]\nSENHA=\n")};
    EXPECT_EQ(plain.shop.password, QString{});
    EXPECT_EQ(plain.shop.passwordCredential, QString{});
}

// CredentialTest points CREDENTIALS_DIRECTORY at a directory of its own for each test, and
// TearDown unsets it so later tests see none.
class CredentialTest : public ConfigFileTest
{
protected:
    void SetUp() override
    {
        ConfigFileTest::SetUp();
        ASSERT_TRUE(m_credentials.isValid());
        qputenv("CREDENTIALS_DIRECTORY", m_credentials.path().toUtf8());
    }
    void TearDown() override { qunsetenv("CREDENTIALS_DIRECTORY"); }

    QString credentialPath(const QString &name) const { return m_credentials.filePath(name); }

    void put(const QString &name, const QByteArray &bytes) const
    {
        // Removing first clears whatever an earlier case left under that name, such as a file with
        // mode 0 that could not be opened for writing.
        QFile::remove(credentialPath(name));
        QFile file{credentialPath(name)};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_credentials;
};

// One line end goes, as an echo, a heredoc or a Windows editor leave it; anything more is the
// secret's own.
TEST_F(CredentialTest, ExactlyOneTrailingLineEndIsStripped)
{
    // Traced: only one final "\n" or "\r\n" is stripped. "\r\n\r\n" keeps its first pair, a lone
    // final CR stays, "\r\n" alone becomes empty, and line ends in the middle are kept.
    const QList<std::pair<QByteArray, QString>> cases{
        {"segredo", u"segredo"_s},
        {"segredo\n", u"segredo"_s},
        {"segredo\r\n", u"segredo"_s},
        {"segredo\r\n\r\n", u"segredo\r\n"_s},
        {"segredo\n\n", u"segredo\n"_s},
        {"segredo\r", u"segredo\r"_s},
        {"\r\n", QString{}},
        {"seg\r\nredo", u"seg\r\nredo"_s},
    };
    for (const auto &[bytes, expected] : cases) {
        put(u"vitrana.senha_i"_s, bytes);
        // SENHA_I is empty, so the ERP password comes from the credential, while the shop's file
        // password keeps the shop credential out of play.
        const Settings s{readFile("[VITRANA]\nSENHA=do arquivo\nSENHA_I=\n")};
        EXPECT_EQ(s.erp.password, expected) << bytes.toHex().constData();
        EXPECT_EQ(s.erp.passwordCredential, u"vitrana.senha_i"_s);
    }
}

// A credential that is there but cannot be read is a settings error naming it and the cause,
// never a login without a password; one that is not there, or stands behind a password the file
// holds, is no problem.
TEST_F(CredentialTest, AnUnreadableCredentialIsASettingsErrorNamingItAndTheCause)
{
    const QString shop{credentialPath(u"vitrana.senha"_s)};
    const QString erp{credentialPath(u"vitrana.senha_i"_s)};
    // The shop credential is a symbolic link to a file that does not exist. Its message names the
    // link, the target and that the target is missing.
    ASSERT_TRUE(QFile::link(m_credentials.filePath(u"apagada"_s), shop));
    const QString dangling{u"a credencial vitrana.senha ("_s + shop + u") é um link simbólico para "_s
                           + m_credentials.filePath(u"apagada"_s) + u", que não existe"_s};
    const QString unreadable{u"a credencial vitrana.senha_i ("_s + erp + u") não pode ser lida: "_s};
    struct Case
    {
        const char *name;
        std::function<void()> make;
        QString cause; ///< the end of the ERP credential's problem
    };
    // Three ways the ERP credential can exist but not be read. Only the permission case ends with
    // a system error text. The others are checked by the common prefix alone.
    const QList<Case> cases{
        {"a folder", [&] { ASSERT_TRUE(QDir{}.mkdir(erp)); }, {}},
        {"a link to itself", [&] { ASSERT_TRUE(QFile::link(erp, erp)); }, {}},
        {"no right to read",
         [&] {
             put(u"vitrana.senha_i"_s, "segredo\n");
             ASSERT_EQ(::chmod(QFile::encodeName(erp).constData(), 0), 0);
         },
         u"Permission denied"_s},
    };
    for (const Case &c : cases) {
        // Clears the previous case's folder, link or file so that make starts from nothing.
        QDir{erp}.removeRecursively();
        QFile::remove(erp);
        c.make();
        // A user who can still read the file skips the case, as root does with mode 0, since there
        // would be no error to check.
        if (QFile file{erp}; file.open(QIODevice::ReadOnly)) {
            std::cout << "  (" << c.name << ": readable by this user, skipped)\n";
            continue;
        }

        // EMPRESA comes after SENHA on purpose. Unlike a bad integer, credential errors do not
        // stop the reading: both are gathered into one Error of two lines, and every key is still
        // applied.
        writeFile("[VITRANA]\nHOST=loja\nSENHA=\nEMPRESA=3\n");
        Settings s;
        try {
            ConfigFile::read(path(), s);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const Error &e) {
            const QStringList lines{e.message().split(u'\n')};
            ASSERT_EQ(lines.size(), 2) << e.message().toStdString();
            EXPECT_EQ(lines[0], u"SENHA: "_s + dangling);
            EXPECT_TRUE(lines[1].startsWith(u"SENHA_I: "_s + unreadable) && lines[1].endsWith(c.cause))
                << c.name << ": " << lines[1].toStdString();
        }
        EXPECT_EQ(s.empresa, 3) << c.name << ": every key is read before the error";
        EXPECT_EQ(s.shop.password, QString{});
        // The name is kept although no password was read, so a later save still writes an empty
        // SENHA= instead of an empty password typed over the credential.
        EXPECT_EQ(s.shop.passwordCredential, u"vitrana.senha"_s) << "still the credential's: a save leaves it out";
        EXPECT_EQ(s.erp.passwordCredential, u"vitrana.senha_i"_s);

        // check reports the same two problems, prefixed with the path and in its KEY=value form,
        // which for an empty password reads "SENHA=:".
        const SettingsCheck check{ConfigFile::check(path())};
        ASSERT_EQ(check.problems.size(), 2) << check.problems.join(u'\n').toStdString();
        EXPECT_EQ(check.problems[0], path() + u": SENHA=: "_s + dangling);
        EXPECT_TRUE(check.problems[1].startsWith(path() + u": SENHA_I=: "_s + unreadable)
                    && check.problems[1].endsWith(c.cause))
            << c.name << ": " << check.problems[1].toStdString();

        // A password in the file needs no credential.
        writeFile("[VITRANA]\nSENHA=um\nSENHA_I=dois\n");
        // With both passwords in the file, the broken credentials are not consulted, and neither
        // check nor read reports them.
        EXPECT_TRUE(ConfigFile::check(path()).problems.isEmpty()) << c.name;
        EXPECT_NO_THROW(ConfigFile::read(path(), s)) << c.name;
        EXPECT_EQ(s.erp.password, u"dois"_s);
    }

    // No credential at all: no password, as before.
    QFile::remove(shop);
    // Both the folder and the file form are cleared, since the last case may have left either one.
    QDir{erp}.removeRecursively();
    QFile::remove(erp);
    writeFile("[VITRANA]\nSENHA=\n");
    EXPECT_TRUE(ConfigFile::check(path()).problems.isEmpty());
    Settings none;
    EXPECT_NO_THROW(ConfigFile::read(path(), none));
    EXPECT_EQ(none.shop.passwordCredential, QString{});
}

// A password that came from a credential stays out of the file whatever the credential holds by
// the time of the save (rotated, emptied, gone); what is typed over it goes in, even the
// credential's own text.
TEST_F(CredentialTest, SavingNeverWritesAPasswordThatCameFromACredential)
{
    // The credential changes after the read and before the save: new text, empty, or deleted.
    const struct
    {
        const char *name;
        std::function<void()> rotate;
    } rotations[] = {
        {"rotated", [this] { put(u"vitrana.senha"_s, "nova\n"); }},
        {"emptied", [this] { put(u"vitrana.senha"_s, ""); }},
        {"removed", [this] { QFile::remove(credentialPath(u"vitrana.senha"_s)); }},
    };
    for (const auto &r : rotations) {
        put(u"vitrana.senha"_s, "antiga\n");
        Settings s{readFile("[VITRANA]\nHOST=loja\nSENHA=\nSENHA_I=do arquivo\n")};
        ASSERT_EQ(s.shop.password, u"antiga"_s);
        r.rotate();
        // What decides is the credential name recorded at read time, not what the credential holds
        // now. SENHA is saved empty in all three cases, and SENHA_I keeps the file's own password.
        ConfigFile::write(path(), s);
        EXPECT_TRUE(lines().contains(u"SENHA="_s)) << r.name << "\n" << lines().join(u'\n').toStdString();
        EXPECT_TRUE(lines().contains(u"SENHA_I=do arquivo"_s)) << r.name;
        EXPECT_FALSE(fileContent().contains("antiga")) << r.name;
        EXPECT_FALSE(fileContent().contains("nova")) << r.name;
    }

    put(u"vitrana.senha"_s, "antiga\n");
    Settings typed{readFile("[VITRANA]\nSENHA=\n")};
    // Clearing the credential name is what typing over the password does. The value is then saved,
    // even though it is exactly the credential's text.
    typed.shop.passwordCredential.clear();
    ConfigFile::write(path(), typed);
    EXPECT_TRUE(lines().contains(u"SENHA=antiga"_s)) << lines().join(u'\n').toStdString();
}

} // namespace
} // namespace vitrana
