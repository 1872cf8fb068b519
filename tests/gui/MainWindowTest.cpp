// The window: its controls and captions, the settings round trip and the runs it starts.
#include "FakeMySqlServer.h"
#include "OtherSession.h"
#include "QtPrinters.h"
#include "TestDatabase.h"

#include "config/ConfigFile.h"
#include "config/Settings.h"
#include "data/Query.h"
#include "gui/Desktop.h"
#include "gui/Dialogs.h"
#include "gui/LogPanel.h"
#include "gui/MainWindow.h"
#include "gui/TrayIcon.h"
#include "rest/CadE.h"
#include "sync/Synchronizer.h"
#include "sync/run/Clock.h"
#include "sync/servers/NamedLock.h"
#include "text/Error.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

/// Answers the boxes instead of the operator and remembers what they said. A box that waits for
/// the operator, opened while a run is on the stack, fails the test: the run would stand still
/// under it, holding its locks, for as long as the box stayed open.
class ScriptedDialogs : public Dialogs
{
public:
    void information(QWidget *, const QString &text) override
    {
        failDuringRun(text);
        informations << text;
    }
    void error(QWidget *, const QString &text) override
    {
        failDuringRun(text);
        errors << text;
    }
    bool question(QWidget *, const QString &caption, const QString &text) override
    {
        failDuringRun(text);
        questions << caption + u'|' + text;
        return answer;
    }
    std::optional<int> choice(QWidget *, const QString &caption, const QString &text,
                              const QStringList &answers) override
    {
        failDuringRun(text);
        choices << caption + u'|' + text;
        offered << answers;
        return choiceAnswer;
    }
    void notice(QWidget *, const QString &text) override { notices << text; }

    QStringList informations, errors, questions, notices, choices;
    QList<QStringList> offered; ///< the answers of each choice
    bool answer{true};
    std::optional<int> choiceAnswer; ///< nothing: cancelled
    /// The runs whose stack no waiting box may open on.
    const Synchronizer *runs{nullptr};

private:
    void failDuringRun(const QString &text) const
    {
        if (runs && runs->isRunning())
            ADD_FAILURE() << "a box that waits opened during a run: " << text.toStdString();
    }
};

/// The real clock, but for a pause that the test says the machine stood still for (a suspend, a
/// box held open), without sleeping.
class PausingClock : public Clock
{
public:
    qint64 sinceBoot() const override { return Clock::sinceBoot() + paused; }
    qint64 paused{0};
};

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest() { dialogs.runs = &window.core().synchronizer; }

    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    template<typename T>
    T *child(const QString &name)
    {
        T *widget = window.findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QTemporaryDir dir;
    PausingClock clock;
    ScriptedDialogs dialogs;
    MainWindow window{clock, dialogs, configPath()};
    Settings &settings{window.core().settings};
};

} // namespace

TEST_F(MainWindowTest, EveryNamedControlExistsWithItsCaptionAndInitialValue)
{
    EXPECT_EQ(window.windowTitle(), u"Vitrana / Aplicativos"_s);
    const QStringList tabs{u"Principal"_s,   u"Conexões e parametros gerais"_s, u"e-comerce"_s,
                           u"Gastronomia"_s, u"Aplicativo comercial"_s,         u"Conferência"_s,
                           u"Histórico"_s};
    auto *pages = child<QTabWidget>(u"PageControl1"_s);
    ASSERT_EQ(pages->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(pages->tabText(i), tabs[i]);

    const QList<std::pair<QString, QString>> buttons{{u"Button7"_s, u"Atualiza log"_s},
                                                     {u"Button11"_s, u"Apagar log"_s},
                                                     {u"Button8"_s, u"disparar"_s},
                                                     {u"Button2"_s, u"Salvar configurações"_s},
                                                     {u"Button5"_s, u"Minimizar"_s},
                                                     {u"Button4"_s, u"Sincronizar"_s},
                                                     {u"Button10"_s, u"Parar timer"_s},
                                                     {u"Button1"_s, u"Fechar"_s},
                                                     {u"Button3"_s, u"Teste"_s},
                                                     {u"Button6"_s, u"Teste"_s}};
    int previousX = -1;
    window.show();
    for (const auto &[name, caption] : buttons) {
        auto *b = child<QPushButton>(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), caption);
        if (name != u"Button3" && name != u"Button6") {
            EXPECT_GT(b->x(), previousX) << "button row order at " << name.toStdString();
            previousX = b->x();
        }
    }

    for (const QString &name : {u"empresa"_s, u"usuario"_s, u"tabela"_s, u"tipomovimento"_s, u"setor"_s, u"historico"_s,
                                u"tabela_custo"_s, u"linguagem"_s, u"situacaopago"_s, u"situacaofinalizado"_s,
                                u"enviado"_s, u"enviadoexterno"_s, u"tipoatendimento"_s})
        EXPECT_EQ(child<QSpinBox>(name)->value(), 1) << name.toStdString();
    for (const QString &name :
         {u"tempoecomerce"_s, u"tempomesa"_s, u"tempoifood"_s, u"tempopedidogastronomico"_s, u"tempoforcavenda"_s})
        EXPECT_EQ(child<QLineEdit>(name)->text(), u"10000"_s) << name.toStdString();
    EXPECT_EQ(child<QLineEdit>(u"hora_inicial"_s)->text(), u"18:00"_s);
    EXPECT_EQ(child<QLineEdit>(u"hora_final"_s)->text(), u"23:00"_s);
    EXPECT_EQ(child<QCheckBox>(u"CheckBox1"_s)->text(), u"Monitorar e-comerce"_s);
    EXPECT_TRUE(child<QRadioButton>(u"RadioButton1"_s)->isChecked());
    EXPECT_EQ(child<QRadioButton>(u"RadioButton2"_s)->text(), u"Wordpress"_s);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), u"Tabelas sincronizadas"_s);
    EXPECT_EQ(child<QLineEdit>(u"Edit2"_s)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>(u"senhaint"_s)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(child<QSpinBox>(u"tipoatendimento"_s)->isEnabled());
    EXPECT_NE(child<QTableView>(u"DBGrid1"_s), nullptr);
    EXPECT_EQ(child<QTableView>(u"DBGrid1"_s)->model()->rowCount(), 0) << "the log grid starts empty";
    EXPECT_EQ(window.logPanel()->refreshTimer().interval(), 60000);
    EXPECT_TRUE(window.logPanel()->refreshTimer().isActive());
    EXPECT_FALSE(window.core().syncTimer.isActive()) << "started by the start-up reading";

    // The login fields force lower case as the operator types.
    auto *user = child<QLineEdit>(u"Edit1"_s);
    QTest::keyClicks(user, u"TaVrO"_s);
    EXPECT_EQ(user->text(), u"tavro"_s);
    EXPECT_EQ(settings.shop.user, u"tavro"_s);
}

TEST_F(MainWindowTest, SettingsReachTheFieldsAndGoBackThroughSave)
{
    Settings stored;
    stored.shop.host = u"loja.example.com"_s;
    stored.shop.database = u"loja"_s;
    stored.shop.port = u"3307"_s;
    stored.shop.user = u"shop"_s;
    stored.shop.password = u"segredo"_s;
    stored.erp.host = u"erp.local"_s;
    stored.empresa = 7;
    stored.linguagem = 2;
    stored.enviadoexterno = 15;
    stored.tempoecomerce = u"60000"_s;
    stored.monitoring = true;
    stored.shopMode = ShopMode::WordPress;
    ConfigFile::write(configPath(), stored);

    window.start();
    EXPECT_EQ(child<QLineEdit>(u"host"_s)->text(), u"loja.example.com"_s);
    EXPECT_EQ(child<QLineEdit>(u"porta"_s)->text(), u"3307"_s);
    EXPECT_EQ(child<QSpinBox>(u"empresa"_s)->value(), 7);
    EXPECT_EQ(child<QSpinBox>(u"enviadoexterno"_s)->value(), 15);
    EXPECT_TRUE(child<QCheckBox>(u"CheckBox1"_s)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(u"RadioButton2"_s)->isChecked());
    EXPECT_FALSE(child<QRadioButton>(u"RadioButton1"_s)->isChecked());
    EXPECT_EQ(window.core().syncTimer.interval(), 60000);
    EXPECT_TRUE(window.core().syncTimer.isActive());
    EXPECT_EQ(child<QTabWidget>(u"PageControl1"_s)->currentIndex(), 0);

    // What the operator types is the live setting at once, saved or not.
    child<QLineEdit>(u"bancoint"_s)->setText(u"erp_novo"_s);
    child<QSpinBox>(u"tabela"_s)->setValue(4);
    child<QRadioButton>(u"RadioButton1"_s)->setChecked(true);
    EXPECT_EQ(settings.erp.database, u"erp_novo"_s);
    EXPECT_EQ(settings.tabela, 4);
    EXPECT_EQ(settings.shopMode, ShopMode::OpenCart);

    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    EXPECT_EQ(dialogs.informations, QStringList{u"Configurações salvas com sucesso!"_s});
    Settings reread;
    ConfigFile::read(configPath(), reread);
    EXPECT_EQ(reread, settings);
    EXPECT_EQ(window.core().syncTimer.interval(), 60000) << "a new interval waits for the next start";
}

TEST_F(MainWindowTest, ABadNumberStopsTheStartUpReadingAndOpensOnTheConnectionsTab)
{
    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VITRANA]\nHOST=loja\nTABELA=dez\nLINGUAGEM=3\n");
    file.close();
    window.start();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors[0], u"'dez' is not a valid integer value"_s);
    EXPECT_FALSE(window.core().syncTimer.isActive());
    EXPECT_EQ(child<QTabWidget>(u"PageControl1"_s)->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(u"host"_s)->text(), u"loja"_s);
    EXPECT_EQ(child<QSpinBox>(u"linguagem"_s)->value(), 1) << "fields after the bad key keep their initial values";
}

// Saving writes back, unchanged, every key the window could not take in: those it has no field
// for, and those after a key that failed its conversion. What the operator changed is written.
TEST_F(MainWindowTest, SavingKeepsWhatTheWindowDidNotTakeIn)
{
    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VITRANA]\nHOST=loja\nTABELA=dez\nLINGUAGEM=3\nSETOR=4\nTEMPO_LEITURA=90\n"
               "WC_URL=https://loja.example/\nWC_CONSUMER_KEY=ck_1\nWC_CONSUMER_SECRET=cs_1\n");
    file.close();
    window.start();
    EXPECT_TRUE(
        child<QLabel>(u"lbmensagem"_s)->text().contains(configPath() + u": TABELA=dez: não é um número inteiro"_s))
        << child<QLabel>(u"lbmensagem"_s)->text().toStdString();
    child<QLineEdit>(u"host"_s)->setText(u"loja2"_s);
    child<QSpinBox>(u"setor"_s)->setValue(7);
    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    ASSERT_EQ(dialogs.informations, QStringList{u"Configurações salvas com sucesso!"_s});

    const auto saved = [this] {
        QSettings ini{configPath(), QSettings::IniFormat};
        ini.beginGroup(u"VITRANA"_s);
        QStringList pairs;
        for (const QString &key : {u"HOST"_s, u"TABELA"_s, u"LINGUAGEM"_s, u"SETOR"_s, u"TEMPO_LEITURA"_s, u"WC_URL"_s,
                                   u"WC_CONSUMER_KEY"_s, u"WC_CONSUMER_SECRET"_s})
            pairs << key + u'=' + ini.value(key).toString();
        return pairs;
    };
    EXPECT_EQ(saved(), (QStringList{u"HOST=loja2"_s, u"TABELA=dez"_s, u"LINGUAGEM=3"_s, u"SETOR=7"_s,
                                    u"TEMPO_LEITURA=90"_s, u"WC_URL=https://loja.example/"_s, u"WC_CONSUMER_KEY=ck_1"_s,
                                    u"WC_CONSUMER_SECRET=cs_1"_s}));

    // Once written, a key is the window's: setting it back to its first value writes that too.
    child<QSpinBox>(u"setor"_s)->setValue(1);
    child<QSpinBox>(u"tabela"_s)->setValue(2);
    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    EXPECT_EQ(saved().mid(1, 3), (QStringList{u"TABELA=2"_s, u"LINGUAGEM=3"_s, u"SETOR=1"_s}));
    EXPECT_EQ(child<QLabel>(u"lbmensagem"_s)->text(), QString{}) << "nothing unusable is left";
}

// Started with credentials, which are then rotated: a save writes neither the old password nor
// the new one. A password typed in the window is written, even the credential's own text.
TEST_F(MainWindowTest, SavingNeverWritesAPasswordThatCameFromACredential)
{
    QTemporaryDir credentials;
    const auto put = [&credentials](const QString &name, const QByteArray &bytes) {
        QFile file{credentials.filePath(name)};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    put(u"vitrana.senha"_s, "antiga da loja\n");
    put(u"vitrana.senha_i"_s, "antiga do erp\n");
    qputenv("CREDENTIALS_DIRECTORY", credentials.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("CREDENTIALS_DIRECTORY"); });
    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VITRANA]\nHOST=loja\nSENHA=\nSENHA_I=\n");
    file.close();
    window.start();
    ASSERT_EQ(settings.shop.password, u"antiga da loja"_s);

    const auto saved = [this] {
        QMap<QString, QString> passwords;
        const QSettings ini{configPath(), QSettings::IniFormat};
        for (const QString &key : {u"SENHA"_s, u"SENHA_I"_s})
            passwords[key] = ini.value(u"VITRANA/"_s + key).toString();
        return passwords;
    };
    put(u"vitrana.senha"_s, "nova da loja\n");
    put(u"vitrana.senha_i"_s, "nova do erp\n");
    child<QLineEdit>(u"host"_s)->setText(u"loja2"_s);
    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    ASSERT_EQ(dialogs.informations, QStringList{u"Configurações salvas com sucesso!"_s});
    EXPECT_EQ(saved(), (QMap<QString, QString>{{u"SENHA"_s, QString{}}, {u"SENHA_I"_s, QString{}}}));

    // Typed over the shop's: that one is the window's now, even with the credential's own text.
    child<QLineEdit>(u"Edit2"_s)->setText(u"nova da loja"_s);
    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    EXPECT_EQ(saved(), (QMap<QString, QString>{{u"SENHA"_s, u"nova da loja"_s}, {u"SENHA_I"_s, QString{}}}));
}

// An ERP server without TLS under EXIGIDO refuses every run before the login, and each refusal
// counts toward its max_connect_errors: from the second one the timer waits twice as long each
// time, which the status line says once, until the operator edits the settings.
TEST_F(MainWindowTest, RefusedLinksSlowTheTimerDownUntilTheSettingsChange)
{
    test::FakeMySqlServer erp{test::FakeMySqlServer::Ask::ClearPassword};
    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VITRANA]\nMONITORAECOMERCE=1\nOPENCART=1\nTEMPOECOMERCE=10000\nHOST=127.0.0.1\nBANCO=loja\n"
               "HOST_I=127.0.0.1\nBANCO_I=erp\nUSUARIO_I=vitrana\nSENHA_I=segredo\nSSL_I=EXIGIDO\nPORTA_I="
               + QByteArray::number(erp.port()) + "\n");
    file.close();
    window.start();
    ASSERT_EQ(window.core().syncTimer.interval(), 10000);

    auto *sincronizar = child<QPushButton>(u"Button4"_s);
    const qint64 waits[] = {10000, 20000, 40000, 80000};
    QStringList notices;
    for (const qint64 wait : waits) {
        QTest::mouseClick(sincronizar, Qt::LeftButton);
        EXPECT_TRUE(window.core().synchronizer.lastRunFailed());
        EXPECT_EQ(window.core().syncTimer.interval(), wait);
        EXPECT_TRUE(window.core().syncTimer.isActive());
        const QString message = window.statusBar()->currentMessage();
        if (message.contains(u"max_connect_errors"_s))
            notices << message;
    }
    ASSERT_EQ(notices.size(), 1) << notices.join(u'\n').toStdString();
    EXPECT_TRUE(notices[0].startsWith(u"Conexão INTERNA (ERP) recusada de novo (TLS recusado)"_s))
        << notices[0].toStdString();
    EXPECT_EQ(erp.seen().logins, 0) << "the login never left";

    child<QLineEdit>(u"hostint"_s)->setText(u"localhost"_s);
    EXPECT_EQ(window.core().syncTimer.interval(), 10000);
    EXPECT_TRUE(window.core().syncTimer.isActive());
}

TEST_F(MainWindowTest, WithoutASettingsFileTheWindowSaysWhereItGoesAndWhatToFill)
{
    window.start();
    auto *message = child<QLabel>(u"lbmensagem"_s);
    EXPECT_EQ(message->text(), u"Ainda não há arquivo de configurações; ele será gravado em "_s + configPath()
                                   + u". Preencha a aba Conexões e clique em \"Salvar configurações\"."_s);
    EXPECT_EQ(child<QTabWidget>(u"PageControl1"_s)->currentIndex(), 1);
    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(configPath()));
    EXPECT_EQ(message->text(), QString{}) << "the hint goes once the file is written";
}

TEST_F(MainWindowTest, TheTimerLabelFollowsPararTimerAndSavingDoesNotRestartIt)
{
    Settings stored;
    stored.tempoecomerce = u"600000"_s;
    ConfigFile::write(configPath(), stored);
    window.start();
    auto *timerState = child<QLabel>(u"lbtimer"_s);
    const QTime due = QTime::currentTime().addSecs(600);
    EXPECT_TRUE(timerState->text() == u"Próxima sincronização às "_s + due.toString(u"HH:mm"_s)
                || timerState->text() == u"Próxima sincronização às "_s + due.addSecs(-60).toString(u"HH:mm"_s))
        << timerState->text().toStdString();
    QTest::mouseClick(child<QPushButton>(u"Button10"_s), Qt::LeftButton);
    EXPECT_EQ(timerState->text(), u"Timer parado"_s);
    QTest::mouseClick(child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    EXPECT_FALSE(window.core().syncTimer.isActive());
    EXPECT_EQ(timerState->text(), u"Timer parado"_s);
}

TEST_F(MainWindowTest, EscapeClosesFromAnyControl)
{
    window.show();
    QSignalSpy closed{&window, &MainWindow::closed};
    auto *field = child<QLineEdit>(u"host"_s);
    child<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, MinimiseAndBalloonsFollowWhetherThereIsANotificationArea)
{
    window.show();
    QTest::mouseClick(child<QPushButton>(u"Button5"_s), Qt::LeftButton);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(window.trayIcon()->isVisible());
    } else {
        // Hiding would leave no way back: the window only minimises, and balloons become
        // status-bar messages.
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isMinimized());
        window.showStatus(u"Erro ao enviar marcas. Erro: x"_s, QString{}, true);
        EXPECT_EQ(window.statusBar()->currentMessage(), u"Erro ao enviar marcas. Erro: x"_s);
        window.showStatus(u"Enviando grupos..."_s, u"GRUPO"_s, false);
        EXPECT_EQ(window.statusBar()->currentMessage(), u"Erro ao enviar marcas. Erro: x"_s)
            << "a balloon not shown changes only the stored text";
        EXPECT_EQ(window.balloonText(), u"Enviando grupos..."_s);
    }
    window.openFromTray();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.trayIcon()->isVisible());
}

TEST_F(MainWindowTest, DispararWithoutShopSettingsReportsAnErrorAndTheProductGridIsShown)
{
    CadE cad_e{settings};
    addRestGrids(window, cad_e);
    window.show();
    child<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(2);
    EXPECT_TRUE(child<QTableView>(u"DBGrid2"_s)->isVisible());
    EXPECT_FALSE(child<QTableView>(u"DBGrid5"_s)->isVisible());
    QTest::mouseClick(child<QPushButton>(u"Button8"_s), Qt::LeftButton);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(u"WC_URL"_s)) << dialogs.errors[0].toStdString();
}

namespace {

class MainWindowRunTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        Settings stored;
        test::connectSettings(stored, erp, shop);
        stored.empresa = 1;
        stored.monitoring = true;
        stored.shopMode = ShopMode::OpenCart;
        // The shop's orders here are history on purpose.
        stored.pedidosDesde = u"TUDO"_s;
        ConfigFile::write(configPath(), stored);
        erpPassword = stored.erp.password;
        // Price table 1 has prices, as in an ERP in use: no setting of these runs would do harm.
        erp.exec(u"insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S')"_s);
        window.start();
        window.show();
    }

    /// What the ERP needs to take shop orders in: its parameters row, a payment condition and the
    /// customer linked to the shop's customer 5.
    void prepareOrders()
    {
        erp.exec(u"insert into parametros (empresa, boleto, cartao_avista, deposito, condicao, historico_venda) "
                 "values (1, 11, 12, 13, 20, 7);"
                 "insert into condicao (codigo, empresa, ativo) values (20, 1, 'S');"
                 "insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10);"
                 "insert into cliente (empresa, opcao, razao, id_internet) values (1, 'CLIENTE', 'CLIENTE 5', 5)"_s);
    }

    /// Shop order @p id of customer 5: products 301 to 303 (which the program sent) at 30 each, a
    /// freight of 10, paid by boleto.
    void addShopOrder(int id)
    {
        shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
                  "insert into oc_order (order_id, customer_id, shipping_method, order_status_id, language_id, "
                  "date_added) values (%1, 5, 'Entrega', 1, 1, '2026-11-20 14:05:09');"
                  "insert into oc_order_total (order_id, code, title, value) values (%1, 'sub_total', 's', 90), "
                  "(%1, 'shipping', 'f', 10), (%1, 'total', 't', 100);"
                  "insert ignore into oc_product (product_id, produto) values (301, 301), (302, 302), (303, 303);"
                  "insert into oc_order_product (order_id, product_id, name, quantity, price, total) values "
                  "(%1, 301, 'a', 1, 30, 30), (%1, 302, 'b', 1, 30, 30), (%1, 303, 'c', 1, 30, 30);"
                  "insert into oc_order_history (order_id, order_status_id, comment, date_added) "
                  "values (%1, 1, 'Forma de pagamento: Boleto Bancário', '2026-11-20 14:05:09')"_s.arg(id));
    }

    QString erpPassword;

    test::TestDatabase erp{{u"erp.sql"_s, u"erp-indexes.sql"_s}};
    test::TestDatabase shop{{u"shop.sql"_s, u"shop-indexes.sql"_s}};
};

} // namespace

TEST_F(MainWindowRunTest, ARunFromTheButtonUpdatesLabelProgressAndLogGrid)
{
    erp.exec(
        u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N'), (3, 'C', 'N')"_s);
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(erp.scalar(u"select count(*) from marca where sincronizado = 'S'"_s), u"3"_s);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), u"SINCRONIZAÇÃO CONCLUIDA"_s);
    EXPECT_EQ(window.balloonText(), u"Sincronização de dados concluida!"_s);
    EXPECT_TRUE(window.core().syncTimer.isActive());
    // The run's summary stays in the status bar, and the tray's hint tells it short.
    auto *summary = child<QLabel>(u"lbresumo"_s);
    EXPECT_TRUE(summary->text().startsWith(u"Resumo da sincronização: concluída em "_s))
        << summary->text().toStdString();
    EXPECT_TRUE(summary->text().contains(u"marcas 3/0/0"_s));
    EXPECT_TRUE(
        window.trayIcon()->toolTip().startsWith(u"O vitrana APP está trabalhando....\nÚltima sincronização às "_s))
        << window.trayIcon()->toolTip().toStdString();
    EXPECT_TRUE(window.trayIcon()->toolTip().contains(u": concluída. Enviados 3, "_s))
        << window.trayIcon()->toolTip().toStdString();

    // A failing phase: the label empties, the balloon text carries the prefix, the log keeps the error.
    shop.exec(u"drop table oc_category_to_layout"_s);
    erp.exec(u"insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'N'), (2, 'H', 'N')"_s);
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), QString{});
    EXPECT_TRUE(window.balloonText().startsWith(u"Erro ao enviar grupos. Erro: "_s));
    auto *progress = child<QProgressBar>(u"ProgressBar1"_s);
    EXPECT_EQ(progress->maximum(), 2);
    EXPECT_EQ(progress->value(), 1) << "the progress bar stands at the row that failed";
    EXPECT_TRUE(summary->text().startsWith(u"Resumo da sincronização: interrompida em grupos"_s));
    EXPECT_TRUE(window.trayIcon()->toolTip().contains(u": com erros. "_s));

    auto *grid = child<QTableView>(u"DBGrid1"_s);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    QTest::mouseClick(child<QPushButton>(u"Button7"_s), Qt::LeftButton);
    // Newest first: the failed run's summary, its error, the first run's summary.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), summary->text());
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(),
              window.balloonText().mid(u"Erro ao enviar grupos. Erro: "_s.size()));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QDate::currentDate().toString(u"dd/MM/yyyy"_s));

    // "Apagar log": No leaves everything, Yes empties the table and the grid.
    dialogs.answer = false;
    QTest::mouseClick(child<QPushButton>(u"Button11"_s), Qt::LeftButton);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(dialogs.questions.value(0), u"Excluir logs|Excluir todos os logs?"_s);
    dialogs.answer = true;
    QTest::mouseClick(child<QPushButton>(u"Button11"_s), Qt::LeftButton);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s), u"0"_s);
    window.logPanel()->refresh();
    EXPECT_EQ(grid->model()->rowCount(), 0) << "stays empty after the next refresh tick";
}

// A click on "Sincronizar" that starts nothing says why on the message line, which the next run
// clears.
TEST_F(MainWindowRunTest, SincronizarWithNothingToRunSaysWhyUntilTheNextRun)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    auto *message = child<QLabel>(u"lbmensagem"_s);
    const struct
    {
        bool monitoring;
        ShopMode mode;
        QString text;
    } cases[] = {
        {false, ShopMode::OpenCart,
         u"O monitoramento está desligado (\"Monitorar e-comerce\", aba Principal): nada a sincronizar."_s},
        {true, ShopMode::None,
         u"Nenhum modo escolhido (\"Open Cart\" ou \"Wordpress\", aba Principal): nada a sincronizar."_s},
    };
    for (const auto &c : cases) {
        settings.monitoring = c.monitoring;
        settings.shopMode = c.mode;
        QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
        EXPECT_EQ(message->text(), c.text);
        EXPECT_TRUE(message->isVisible());
    }
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"N"_s);

    settings.monitoring = true;
    settings.shopMode = ShopMode::OpenCart;
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);
    EXPECT_FALSE(message->isVisible()) << "the run clears the reason";
}

// The "Conferência" tab shows the verification's report; "Corrigir" marks the drifted rows, and
// after the next run the report finds both sides in step.
TEST_F(MainWindowRunTest, TheVerifyTabReportsDriftAndCorrigirHandsItToTheNextRun)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N')"_s);
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    shop.exec(u"update oc_manufacturer set name = 'Mexida' where manufacturer_id = 2"_s);

    auto *text = child<QPlainTextEdit>(u"memoconferencia"_s);
    auto *repair = child<QPushButton>(u"btcorrigir"_s);
    EXPECT_FALSE(repair->isEnabled());
    QTest::mouseClick(child<QPushButton>(u"btconferir"_s), Qt::LeftButton);
    EXPECT_TRUE(text->toPlainText().startsWith(u"marcas: 1 em dia, 1 diferente(s)\n  ERP 2, loja 2\n"
                                               "      oc_manufacturer.name: loja \"Mexida\", esperado \"B\"\n"_s))
        << text->toPlainText().toStdString();
    ASSERT_TRUE(repair->isEnabled());
    QTest::mouseClick(repair, Qt::LeftButton);
    EXPECT_TRUE(text->toPlainText().contains(u"ERP marca: 1 marcado(s) \"N\" (2)"_s))
        << text->toPlainText().toStdString();
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by codigo) from marca"_s), u"S,N"_s);
    EXPECT_FALSE(repair->isEnabled());

    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(u"btconferir"_s), Qt::LeftButton);
    EXPECT_TRUE(text->toPlainText().endsWith(u"ERP e loja em dia."_s)) << text->toPlainText().toStdString();
    EXPECT_FALSE(repair->isEnabled());
}

// A wrong ERP password: the label empties as before, and the message line keeps the whole cause,
// although the log (on that same ERP) cannot take it.
TEST_F(MainWindowRunTest, AFailedRunShowsItsReasonInFull)
{
    settings.erp.password = u"not the password"_s;
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), QString{});
    const QString reason = child<QLabel>(u"lbmensagem"_s)->text();
    EXPECT_TRUE(reason.startsWith(u"Erro ao conectar com a base. Erro: ERP (HOST_I, PORTA_I, USUARIO_I, SENHA_I): "
                                  "Access denied for user"_s))
        << reason.toStdString();
    EXPECT_TRUE(child<QLabel>(u"lbmensagem"_s)->isVisible());
    EXPECT_EQ(window.balloonText(), reason);
    EXPECT_TRUE(child<QLabel>(u"lbresumo"_s)->text().startsWith(u"Resumo da sincronização: interrompida em conexão"_s))
        << child<QLabel>(u"lbresumo"_s)->text().toStdString();

    settings.erp.password = erpPassword;
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), u"SINCRONIZAÇÃO CONCLUIDA"_s);
    EXPECT_FALSE(child<QLabel>(u"lbmensagem"_s)->isVisible()) << "a good run clears the reason";
}

TEST_F(MainWindowRunTest, ASecondClickDuringARunIsIgnored)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    shop.exec(u"drop table oc_manufacturer"_s); // every run fails once in the brand phase and logs it
    auto *sincronizar = child<QPushButton>(u"Button4"_s);
    bool clickedDuringRun = false;
    QTimer::singleShot(0, &window, [&] {
        clickedDuringRun = window.core().synchronizer.isRunning();
        QTest::mouseClick(sincronizar, Qt::LeftButton);
    });
    QTest::mouseClick(sincronizar, Qt::LeftButton);
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like 'Resumo da sincroniza%'"_s), u"1"_s)
        << "one run";
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s), u"2"_s) << "its error and its summary";
}

namespace {

const QString runInProgress = u"Há uma sincronização em andamento. Aguarde o término e tente novamente."_s;

} // namespace

// Pressing the connection tests or the log buttons while an order is being imported used to close
// the ERP link inside the order's transaction: the order row was rolled back, the remaining items
// committed on the new link and the shop order flagged, so the order was lost.
TEST_F(MainWindowRunTest, TheLinkButtonsWaitForTheEndOfARunAndTheOrderArrivesWhole)
{
    prepareOrders();
    addShopOrder(100);

    const QStringList linkButtons{u"Button3"_s, u"Button6"_s, u"Button7"_s, u"Button11"_s};
    int turns = 0;
    QStringList enabledDuringRun;
    QTimer operatorHands; // acts at every turn the run gives the window
    operatorHands.setInterval(0);
    QObject::connect(&operatorHands, &QTimer::timeout, &window, [&] {
        if (!window.core().synchronizer.isRunning())
            return;
        ++turns;
        for (const QString &name : linkButtons) {
            auto *b = child<QPushButton>(name);
            if (b->isEnabled())
                enabledDuringRun << name;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Should a request get past the disabled buttons, the window refuses it by itself.
        window.testLink(LinkSide::Shop);
        window.testLink(LinkSide::Erp);
        window.logPanel()->reload();
        window.logPanel()->deleteAll();
    });
    operatorHands.start();
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    operatorHands.stop();

    EXPECT_GT(turns, 0);
    EXPECT_EQ(enabledDuringRun, QStringList{});
    EXPECT_EQ(dialogs.notices, QStringList(4 * turns, runInProgress)) << "said in boxes that do not wait";
    EXPECT_EQ(dialogs.informations, QStringList{});
    EXPECT_EQ(dialogs.errors, QStringList{});
    EXPECT_EQ(dialogs.questions, QStringList{}) << "no question about deleting the log during a run";
    EXPECT_EQ(window.balloonText(), u"Sincronização de dados concluida!"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 100"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(i.produto order by i.item) from items_pedido i "
                         "join pedido p on p.codigo = i.pedido where p.id_integracao = 100"_s),
              u"301,302,303"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido"_s), u"3"_s) << "no orphan items";
    EXPECT_EQ(erp.scalar(u"select count(*) from parcelas_pedido p join pedido on pedido.codigo = p.pedido"_s), u"1"_s);
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 100"_s), u"S"_s);

    for (const QString &name : linkButtons)
        EXPECT_TRUE(child<QPushButton>(name)->isEnabled()) << name.toStdString();
    QTest::mouseClick(child<QPushButton>(u"Button6"_s), Qt::LeftButton);
    EXPECT_TRUE(dialogs.informations.last().startsWith(u"Conexão INTERNA ok!\n"_s))
        << dialogs.informations.last().toStdString();

    // A price table without prices: the test names it, in a box that says something is wrong.
    settings.tabela = 9;
    QTest::mouseClick(child<QPushButton>(u"Button6"_s), Qt::LeftButton);
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_TRUE(dialogs.errors.last().startsWith(u"Conexão INTERNA ok!\n"_s)) << dialogs.errors.last().toStdString();
    EXPECT_TRUE(dialogs.errors.last().contains(u"\nTABELA=9: a tabela de preços 9 não tem nenhum preço no ERP"_s))
        << dialogs.errors.last().toStdString();
}

// The sequence that used to end the program: "Atualiza log", a click on a row, one timed run
// (whose reconnection closes the list under the grid), another click on the grid.
TEST_F(MainWindowRunTest, TheLogGridOutlivesARunThatClosedItsListAndTheRefreshKeepsItsPlace)
{
    for (const QString &text : {u"primeiro"_s, u"segundo"_s, u"terceiro"_s})
        window.core().log.gravalog(text);
    auto *grid = child<QTableView>(u"DBGrid1"_s);
    auto *line = child<QLabel>(u"DBText1"_s);
    const auto clickRow = [grid](int row) {
        const QPoint middle = grid->visualRect(grid->model()->index(row, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, middle);
    };
    QTest::mouseClick(child<QPushButton>(u"Button7"_s), Qt::LeftButton);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    clickRow(1);
    EXPECT_EQ(line->text(), u"segundo"_s);
    EXPECT_EQ(grid->toolTip(), u"segundo"_s);

    // One timed run that fails and logs one more row.
    shop.exec(u"drop table oc_manufacturer"_s);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    QTimer &timer1 = window.core().syncTimer;
    int ticks = 0;
    const auto afterTick = QObject::connect(&timer1, &QTimer::timeout, &window, [&] {
        ++ticks;
        timer1.stop(); // one run only; the run starts the timer again at its end
    });
    timer1.start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 10000));
    QObject::disconnect(afterTick);
    ASSERT_TRUE(window.balloonText().startsWith(u"Erro ao enviar marcas. Erro: "_s));

    clickRow(1);
    EXPECT_EQ(grid->toolTip(), u"segundo"_s) << "the grid shows what it had until the next refresh";
    EXPECT_EQ(line->text(), u"segundo"_s);
    EXPECT_TRUE(window.balloonText().startsWith(u"Erro ao enviar marcas. Erro: "_s)) << "no error from the click";

    // The 60 s refresh lists the run's rows on top (its summary, its error) and keeps the current
    // row on "segundo".
    window.logPanel()->refresh();
    ASSERT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(),
              window.balloonText().mid(u"Erro ao enviar marcas. Erro: "_s.size()));
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(line->text(), u"segundo"_s);
    clickRow(3);
    EXPECT_EQ(grid->toolTip(), u"segundo"_s);
}

TEST_F(MainWindowRunTest, AnErrorEscapingAnEventHandlerIsShownAndLoggedAndTheProgramGoesOn)
{
    bool thrown = false;
    QTimer::singleShot(0, &window, [&] {
        thrown = true;
        throw Error{u"falha num tratador"_s};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return thrown; }, 5000));
    QTest::qWait(10);
    EXPECT_EQ(window.balloonText(), u"Erro inesperado. Erro: falha num tratador"_s);
    EXPECT_EQ(window.statusBar()->currentMessage(), u"Erro inesperado. Erro: falha num tratador"_s);
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor"_s), u"falha num tratador"_s);

    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), u"SINCRONIZAÇÃO CONCLUIDA"_s) << "the window works on";
}

TEST_F(MainWindowRunTest, AtTheEndOfARunTheProgressBarIsDoneAndTheStatusBarAgreesWithTheLabel)
{
    shop.exec(u"rename table oc_category_to_layout to fora"_s);
    erp.exec(u"insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'N'), (2, 'H', 'N')"_s);
    auto *sincronizar = child<QPushButton>(u"Button4"_s);
    auto *summary = child<QLabel>(u"lbresumo"_s);
    QTest::mouseClick(sincronizar, Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), QString{});
    EXPECT_TRUE(summary->text().startsWith(u"Resumo da sincronização: interrompida em grupos"_s));

    // Repaired, the next run ends with its closing label, and the status bar tells the same: no
    // message of the failed run hides the new summary. The phases after the groups have no rows,
    // and the bar shows done rather than busy.
    shop.exec(u"rename table fora to oc_category_to_layout"_s);
    QTest::mouseClick(sincronizar, Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(u"lbtabela"_s)->text(), u"SINCRONIZAÇÃO CONCLUIDA"_s);
    EXPECT_EQ(window.statusBar()->currentMessage(), QString{});
    EXPECT_TRUE(summary->isVisible());
    EXPECT_TRUE(summary->text().startsWith(u"Resumo da sincronização: concluída em "_s))
        << summary->text().toStdString();
    auto *progress = child<QProgressBar>(u"ProgressBar1"_s);
    EXPECT_GT(progress->maximum(), progress->minimum()) << "a range of 0 to 0 shows as busy";
    EXPECT_EQ(progress->value(), progress->maximum());
}

namespace {

/// Calls @p act at every turn a run gives the window (a zero timer fires once per pass of the
/// event loop), until the returned timer goes.
std::unique_ptr<QTimer> duringRun(MainWindow &window, std::function<void()> act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    QObject::connect(timer.get(), &QTimer::timeout, &window, [&window, act = std::move(act)] {
        if (window.core().synchronizer.isRunning())
            act();
    });
    timer->start();
    return timer;
}

} // namespace

// "Salvar configurações" during a run writes the file at once and says so in a box that does not
// wait; "disparar" waits for the end of the run like the other buttons that reach a database. A
// box that waited would hold the run still, with its locks, for as long as it stayed open.
TEST_F(MainWindowRunTest, NoBoxThatWaitsOpensDuringARun)
{
    CadE cad_e{settings};
    addRestGrids(window, cad_e); // "disparar" without WC_URL ends in an error box
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    auto *disparar = child<QPushButton>(u"Button8"_s);
    auto *save = child<QPushButton>(u"Button2"_s);
    int turns = 0;
    bool dispararEnabled = false;
    bool saveEnabled = true;
    QString savedDuringRun;
    const auto hands = duringRun(window, [&] {
        if (turns++ > 0)
            return;
        dispararEnabled = disparar->isEnabled();
        saveEnabled = save->isEnabled();
        QTest::mouseClick(disparar, Qt::LeftButton);
        window.disparar(); // should a request get past the disabled button
        child<QSpinBox>(u"tabela_custo"_s)->setValue(42);
        QTest::mouseClick(save, Qt::LeftButton);
        savedDuringRun = QSettings{configPath(), QSettings::IniFormat}.value(u"VITRANA/TABELACUSTO"_s).toString();
    });
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);

    ASSERT_GT(turns, 0);
    EXPECT_FALSE(dispararEnabled);
    EXPECT_TRUE(saveEnabled);
    EXPECT_EQ(savedDuringRun, u"42"_s) << "written at once";
    EXPECT_EQ(dialogs.notices, (QStringList{runInProgress, u"Configurações salvas com sucesso!"_s}));
    EXPECT_EQ(dialogs.informations, QStringList{});
    EXPECT_EQ(dialogs.errors, QStringList{});
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s) << "the run went to its end";

    // Between runs both work as before, with the boxes that wait.
    EXPECT_TRUE(disparar->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(dialogs.informations, QStringList{u"Configurações salvas com sucesso!"_s});
    QTest::mouseClick(disparar, Qt::LeftButton);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(u"WC_URL"_s)) << dialogs.errors[0].toStdString();
}

// The import takes company, movement type and sector per order: what the operator types while a
// run yields must not reach the orders of that run, only those of the next.
TEST_F(MainWindowRunTest, ASettingTypedDuringARunReachesOnlyTheNextRun)
{
    prepareOrders();
    addShopOrder(100);
    child<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(SettingsPages::connectionsPage);
    const auto type = [this](const QString &field, const QString &text) {
        auto *spin = child<QSpinBox>(field);
        spin->selectAll();
        QTest::keyClicks(spin, text);
    };
    bool typed = false;
    const auto hands = duringRun(window, [&] {
        if (std::exchange(typed, true))
            return;
        type(u"tipomovimento"_s, u"7"_s);
        type(u"setor"_s, u"8"_s);
    });
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    ASSERT_TRUE(typed);
    ASSERT_EQ(settings.tipomovimento, 7) << "the field is the live setting";
    ASSERT_EQ(settings.setor, 8);
    const QString order = u"select concat(tipomovimento, '|', setor) from pedido where id_integracao = %1"_s;
    EXPECT_EQ(erp.scalar(order.arg(100)), u"1|1"_s) << "the run kept the settings it started with";

    addShopOrder(101);
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(erp.scalar(order.arg(101)), u"7|8"_s);
}

// A run held still for long (a box left open, a suspend) may have lost its ERP session to the
// server meanwhile, and another run may have taken its lock and sent newer rows. Before writing
// what it read before the pause, the run asks whether the lock is still its own; when it is not,
// it ends like a run that lost its link, and the brands it had read never reach the shop.
TEST_F(MainWindowRunTest, ARunResumedWithoutItsLockWritesNothing)
{
    const QString lockName = NamedLock::erpName(settings.erp.database, settings.empresa);
    const QString holder = u"select is_used_lock('%1')"_s.arg(lockName);
    const struct
    {
        const char *name;
        QString expected; ///< what the balloon names after the prefix
        std::function<void()> loseLock;
    } cases[] = {
        {"the server ended the session", u"Conexão INTERNA (ERP) perdida: "_s,
         [&] { erp.exec(u"kill %1"_s.arg(erp.scalar(holder))); }},
        // A session that outlived the pause but no longer holds the lock (a client that logged in
        // again by itself would look so).
        {"the lock went from a live session",
         u"Conexão INTERNA (ERP) interrompida: a trava da sincronização se perdeu"_s,
         [&] {
             Query give{window.core().cad.con, u"q"_s, u"select release_lock(:nome) as r"_s};
             give.setParamText(u"nome"_s, lockName);
             give.open();
         }},
    };
    auto *progress = child<QProgressBar>(u"ProgressBar1"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        erp.exec(u"delete from marca; insert into marca (codigo, descricao, sincronizado) "
                 "values (1, 'A', 'N'), (2, 'B', 'N'), (3, 'C', 'N')"_s);
        test::OtherSession other{erp};
        bool paused = false;
        const auto hands = duringRun(window, [&] {
            // The brands are read and about to be written to the shop.
            if (paused || child<QLabel>(u"lbtabela"_s)->text() != u"MARCA"_s || progress->maximum() != 3)
                return;
            paused = true;
            clock.paused += 6000;
            c.loseLock();
            ASSERT_TRUE(other.take(lockName, 5)) << "another run takes the lock";
        });
        QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
        ASSERT_TRUE(paused);
        EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"0"_s) << "nothing written after the pause";
        EXPECT_EQ(erp.scalar(u"select group_concat(distinct sincronizado) from marca"_s), u"N"_s);
        EXPECT_TRUE(window.balloonText().startsWith(u"Erro ao enviar marcas. Erro: "_s + c.expected))
            << window.balloonText().toStdString();
        EXPECT_TRUE(
            child<QLabel>(u"lbresumo"_s)->text().startsWith(u"Resumo da sincronização: interrompida em marcas"_s))
            << child<QLabel>(u"lbresumo"_s)->text().toStdString();
        other.close(); // the other run ends
    }

    // A pause of a few seconds costs nothing: the run goes on without asking.
    const auto shortPause = duringRun(window, [&] { clock.paused += 1000; });
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(erp.scalar(u"select group_concat(distinct sincronizado) from marca"_s), u"S"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"3"_s);
}

namespace {

/// A first run on a shop with orders and PEDIDOS_DESDE empty, from a file an operator wrote: its
/// comments, and the shop's password left empty for its credential.
class MainWindowOrderStartTest : public MainWindowRunTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(credentials.isValid());
        const ServerValues s = shop.values();
        const ServerValues e = erp.values();
        QFile secret{credentials.filePath(u"vitrana.senha"_s)};
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write(s.password.toUtf8() + "\n");
        secret.close();
        qputenv("CREDENTIALS_DIRECTORY", credentials.path().toUtf8());
        original = "; A loja (a senha vem da credencial)\n[VITRANA]\nHOST=" + s.host.toUtf8()
                   + "\nPORTA=" + QByteArray::number(s.port) + "\nBANCO=" + s.database.toUtf8()
                   + "\nUSUARIO=" + s.user.toUtf8() + "\nSENHA=\nSSL=DESATIVADO\n; O ERP\nHOST_I=" + e.host.toUtf8()
                   + "\nPORTA_I=" + QByteArray::number(e.port) + "\nBANCO_I=" + e.database.toUtf8()
                   + "\nUSUARIO_I=" + e.user.toUtf8() + "\nSENHA_I=" + e.password.toUtf8()
                   + "\nSSL_I=DESATIVADO\nEMPRESA=1\nUSUARIO_IMPORTACAO=1\nLINGUAGEM=1\nMONITORAECOMERCE=1\n"
                     "OPENCART=1\n"
                     "; Onde começa a importação de pedidos\n;PEDIDOS_DESDE=2026-12-15 09:00\n"
                     "; Situações deixadas de fora\n;SITUACOES_IGNORADAS=7\n";
        QFile file{configPath()};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();
        window.start();
        window.show();
        prepareOrders();
        addShopOrder(100);
        erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    }
    void TearDown() override { qunsetenv("CREDENTIALS_DIRECTORY"); }

    QByteArray fileContent() const
    {
        QFile file{configPath()};
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
    }

    /// The file as it was, with @p line right after the commented-out entry.
    QByteArray answered(const QByteArray &line) const
    {
        QByteArray expected = original;
        const QByteArray entry = ";PEDIDOS_DESDE=2026-12-15 09:00\n";
        return expected.insert(expected.indexOf(entry) + entry.size(), line + '\n');
    }

    QTemporaryDir credentials;
    QByteArray original;
};

} // namespace

// Cancelled, the question writes nothing and runs nothing, and comes back with the next run;
// answered TUDO, that one key goes into the file, the rest of it untouched, and the run follows.
TEST_F(MainWindowOrderStartTest, TheFirstRunAsksWhereTheImportStartsAndWritesOnlyThatKey)
{
    dialogs.choiceAnswer = std::nullopt;
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    ASSERT_EQ(dialogs.choices.size(), 1);
    EXPECT_TRUE(dialogs.choices[0].contains(u"A loja tem 1 pedido aguardando importação, feito em 20/11/2026 14:05"_s))
        << dialogs.choices[0].toStdString();
    ASSERT_EQ(dialogs.offered[0].size(), 2);
    EXPECT_TRUE(dialogs.offered[0][0].startsWith(u"A partir de agora ("_s)) << dialogs.offered[0][0].toStdString();
    EXPECT_EQ(dialogs.offered[0][1], u"Todo o histórico (TUDO)"_s);
    EXPECT_EQ(fileContent(), original);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"N"_s) << "not even the catalogue";
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"0"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido"_s), u"0"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s), u"0"_s);
    EXPECT_EQ(settings.pedidosDesde, QString{});

    dialogs.choiceAnswer = 1;
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(dialogs.choices.size(), 2);
    EXPECT_EQ(fileContent(), answered("PEDIDOS_DESDE=TUDO")) << fileContent().toStdString();
    EXPECT_EQ(settings.pedidosDesde, u"TUDO"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s) << "the run followed the answer";
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 100"_s), u"1"_s);

    // Answered, nothing is asked again.
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    EXPECT_EQ(dialogs.choices.size(), 2);
}

// "From now on" is the shop server's clock, written as PEDIDOS_DESDE's minute.
TEST_F(MainWindowOrderStartTest, FromNowOnIsTheShopServersMinute)
{
    const auto shopMinute = [this] {
        return QDateTime::fromString(shop.scalar(u"select date_format(now(), '%Y-%m-%d %H:%i')"_s),
                                     u"yyyy-MM-dd HH:mm"_s);
    };
    const QDateTime before = shopMinute();
    dialogs.choiceAnswer = 0;
    QTest::mouseClick(child<QPushButton>(u"Button4"_s), Qt::LeftButton);
    const QDateTime after = shopMinute();
    ASSERT_EQ(dialogs.offered.size(), 1);
    const QString offered = dialogs.offered[0][0];
    const QString value = offered.mid(offered.indexOf(u'(') + 1).chopped(1);
    const QDateTime moment = QDateTime::fromString(value, u"yyyy-MM-dd HH:mm"_s);
    EXPECT_TRUE(before <= moment && moment <= after) << value.toStdString();
    EXPECT_EQ(fileContent(), answered("PEDIDOS_DESDE=" + value.toUtf8())) << fileContent().toStdString();
    EXPECT_EQ(settings.pedidosDesde, value);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s) << "the run followed the answer";
}
