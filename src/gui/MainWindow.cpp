// The main window: setting pages, command buttons, log panel, run status and tray icon, bound to the core.
// Talks to no server itself; the core it makes talks to the ERP server (con) and the shop server (con_externo).
#include "gui/MainWindow.h"

#include "config/ConfigFile.h"
#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "gui/HistoryTab.h"
#include "gui/LogPanel.h"
#include "gui/RunStatusStrip.h"
#include "gui/SettingsPages.h"
#include "gui/TrayIcon.h"
#include "gui/VerifyPanel.h"
#include "sync/LogBook.h"
#include "sync/run/RunSummary.h"
#include "sync/servers/ConnectionSetup.h"
#include "text/Error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <utility>

namespace vitrana {

using namespace Qt::StringLiterals;

MainWindow::MainWindow(Clock &clock, Dialogs &dialogs, QString configPath, QWidget *parent)
    : QMainWindow{parent}
    , m_dialogs{dialogs}
    , m_configPath{std::move(configPath)}
    , m_core{*this, clock}
{
    setObjectName(u"Form_Vitrana"_s);
    setWindowTitle(u"Vitrana / Aplicativos"_s);
    resize(960, 524);

    m_logBook = std::make_unique<LogBook>(m_core.cad, m_core.synchronizer);

    auto *central = new QWidget{this};
    auto *layout = new QVBoxLayout{central};
    m_runStatus = new RunStatusStrip{m_core.syncTimer, central};
    layout->addWidget(m_runStatus->progressBar());

    m_pages = new SettingsPages{m_settings, buildOverview(), central};
    m_linkButtons << m_pages->linkButtons();
    connect(m_pages, &SettingsPages::testLinkRequested, this, &MainWindow::testLink);
    // Runs slowed down by a refused link take up their interval again under the new settings.
    connect(m_pages, &SettingsPages::settingsEdited, this, [this] {
        m_core.settingsEdited();
        m_runStatus->showTimer();
    });
    auto *verifyPanel = new VerifyPanel{m_core, clock, m_pages};
    verifyPanel->setObjectName(u"TabConferencia"_s);
    m_pages->addTab(verifyPanel, u"Conferência"_s);
    m_linkButtons << verifyPanel->verifyButton();
    layout->addWidget(m_pages, 1);
    m_history = new HistoryTab{m_core.monitor, m_pages};
    m_pages->addTab(m_history, u"Histórico"_s);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == m_history)
            m_history->reload();
    });

    layout->addWidget(m_runStatus);

    auto *row = new QWidget{central};
    buildButtons(row);
    layout->addWidget(row);
    setCentralWidget(central);
    statusBar()->addPermanentWidget(m_runStatus->timerLine());

    buildTray();

    // Key preview: the window sees key presses before the focused control, so Esc closes it
    // from whatever control has the focus.
    qApp->installEventFilter(this);
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        connect(app, &Application::unexpectedError, this, &MainWindow::reportUnexpected);

    m_core.syncTimer.setObjectName(u"timer1"_s);
    connect(&m_core.syncTimer, &QTimer::timeout, this, &MainWindow::synchronize);

    m_pages->showSettings();
    m_runStatus->showTimer();
}

MainWindow::~MainWindow()
{
    // The core goes before Qt's own teardown of the window (hiding it, deleting the widgets): no
    // event of that teardown may reach us.
    qApp->removeEventFilter(this);
}

QWidget *MainWindow::ecommerceTab() const
{
    return m_pages->ecommercePage();
}

QPushButton *MainWindow::button(const QString &name, const QString &caption, void (MainWindow::*action)())
{
    auto *b = new QPushButton{caption};
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, action);
    return b;
}

QWidget *MainWindow::buildOverview()
{
    auto *overview = new QWidget;
    auto *layout = new QVBoxLayout{overview};
    layout->setContentsMargins(0, 0, 0, 0);

    auto *caption = new QLabel{u"    ENVIANDO: USUARIO, PARAMETROS, CONDICAO, CLIENTE, CIDADE, PRODUTO, ESTOQUE,\n"
                               "    ITEMS_TABELA (TABELA PRECO), FOTOS.\n"
                               "    RECEBENDO: CLIENTE, CIDADE, PEDIDO.\n"
                               "    ENVIA SINCRONISMO STATUS."_s};
    caption->setObjectName(u"Label31"_s);
    layout->addWidget(caption);

    m_lbtabela = new QLabel{u"Tabelas sincronizadas"_s};
    m_lbtabela->setObjectName(u"lbtabela"_s);
    m_lbtabela->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold{m_lbtabela->font()};
    bold.setBold(true);
    bold.setPixelSize(20);
    m_lbtabela->setFont(bold);
    layout->addWidget(m_lbtabela);

    m_logPanel = new LogPanel{*m_logBook, m_core.synchronizer, m_dialogs, overview};
    connect(m_logPanel, &LogPanel::refreshFailed, this,
            [this](const QString &error) { statusBar()->showMessage(error); });
    layout->addWidget(m_logPanel, 1);

    auto *workBuffer = new QPlainTextEdit{overview};
    workBuffer->setObjectName(u"memopagamento"_s);
    workBuffer->hide();
    return overview;
}

void MainWindow::buildButtons(QWidget *row)
{
    auto *layout = new QHBoxLayout{row};
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *logButton : m_logPanel->buttons()) {
        m_linkButtons << logButton;
        layout->addWidget(logButton);
    }
    // "disparar" writes an order's status to the shop, which a run may be pushing at that moment.
    QPushButton *disparar = button(u"Button8"_s, u"disparar"_s, &MainWindow::disparar);
    m_linkButtons << disparar;
    layout->addWidget(disparar);
    layout->addWidget(button(u"Button2"_s, u"Salvar configurações"_s, &MainWindow::saveSettings));
    layout->addWidget(button(u"Button5"_s, u"Minimizar"_s, &MainWindow::minimize));
    layout->addWidget(button(u"Button4"_s, u"Sincronizar"_s, &MainWindow::synchronize));
    layout->addWidget(button(u"Button10"_s, u"Parar timer"_s, &MainWindow::stopTimer));
    layout->addWidget(button(u"Button1"_s, u"Fechar"_s, &MainWindow::closeWindow));
    layout->addStretch();
}

void MainWindow::buildTray()
{
    m_tray = new TrayIcon{this};
    m_balloonText = u"Vitrana APP trabalhando..."_s;
    connect(m_tray, &TrayIcon::openRequested, this, &MainWindow::openFromTray);
    connect(m_tray, &TrayIcon::exitRequested, this, &MainWindow::exitFromTray);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void MainWindow::start()
{
    const bool fileExists{QFileInfo::exists(m_configPath)};
    const SettingsCheck check{fileExists ? ConfigFile::check(m_configPath) : SettingsCheck{}};
    const StartupOutcome outcome{m_core.start(m_configPath)};
    m_pages->showSettings();
    if (!fileExists)
        m_runStatus->showMessage(u"Ainda não há arquivo de configurações; ele será gravado em %1. "
                                 "Preencha a aba Conexões e clique em \"Salvar configurações\"."_s.arg(
                                     QDir::toNativeSeparators(m_configPath)));
    else
        m_runStatus->showMessage((check.problems + check.warnings).join(u'\n'));
    if (!outcome.ok) {
        m_dialogs.error(this, outcome.error);
        m_pages->setCurrentIndex(SettingsPages::connectionsPage);
        m_runStatus->showTimer();
        return;
    }
    if (outcome.interval > 0)
        m_core.syncTimer.start();
    m_pages->setCurrentIndex(fileExists ? SettingsPages::principalPage : SettingsPages::connectionsPage);
    m_runStatus->showTimer();
}

void MainWindow::showError(const QString &message)
{
    RunView::showError(message);
    // The balloon may not show (no notification area, or the window in front): the message line
    // keeps the cause whole.
    m_runStatus->showRunMessage(message);
}

void MainWindow::showStatus(const QString &message, const QString &label, bool showBalloon)
{
    m_lbtabela->setText(label);
    m_balloonText = message;
    if (!showBalloon)
        return;
    if (!m_tray->showBalloon(message))
        statusBar()->showMessage(message); // no notification area: the window keeps the message
}

void MainWindow::showAlert(const QString &message)
{
    // While the window is open its status line says it; hidden in the tray, the balloon does.
    if (isVisible() || !m_tray->showBalloon(message))
        statusBar()->showMessage(message);
}

void MainWindow::showSummary(const RunSummary &summary)
{
    statusBar()->clearMessage(); // a message of the run would hide it
    m_runStatus->showSummary(summary);
    m_tray->showSummary(summary.shortText());
}

void MainWindow::setLabel(const QString &label)
{
    m_lbtabela->setText(label);
}

void MainWindow::setProgress(int position, int maximum)
{
    m_runStatus->setProgress(position, maximum);
}

void MainWindow::processPendingEvents()
{
    QApplication::processEvents();
}

void MainWindow::setRunActive(bool active)
{
    for (QPushButton *b : std::as_const(m_linkButtons))
        b->setEnabled(!active);
    if (active)
        m_runStatus->runStarted();
    m_runStatus->showTimer();
    // The run has its record by now.
    if (!active && m_pages->currentWidget() == m_history)
        m_history->reload();
}

void MainWindow::reportUnexpected(const QString &text)
{
    reportAndLog(m_core.log, u"Erro inesperado. Erro: "_s, text);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            close();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    Q_EMIT closed();
}

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::saveSettings()
{
    // Saved at once, also during a run (which works on its own copy of the settings); but a box
    // that waits for the operator would hold the run still under it, so during a run the box
    // does not wait.
    const bool running = m_core.synchronizer.isRunning();
    try {
        ConfigFile::write(m_configPath, m_settings, &m_core.unreadKeys);
    } catch (const std::exception &e) {
        running ? m_dialogs.notice(this, errorText(e)) : m_dialogs.error(this, errorText(e));
        return;
    }
    // The first-start hint goes; what the file still holds that cannot be used stays in view.
    const SettingsCheck check{ConfigFile::check(m_configPath)};
    m_runStatus->showMessage((check.problems + check.warnings).join(u'\n'));
    const QString saved = u"Configurações salvas com sucesso!"_s;
    running ? m_dialogs.notice(this, saved) : m_dialogs.information(this, saved);
}

void MainWindow::testLink(LinkSide side)
{
    if (refusedDuringRun(m_dialogs, this, m_core.synchronizer))
        return;
    const ConnectionTestResult result = side == LinkSide::Shop ? m_core.testShopConnection()
                                                               : m_core.testErpConnection();
    result.ok ? m_dialogs.information(this, result.message) : m_dialogs.error(this, result.message);
}

void MainWindow::synchronize()
{
    if (m_askingOrderStart)
        return;
    // A click that starts nothing says why, beside the described silence of the run.
    const std::optional<NothingToRun> idle = m_core.nothingToRun();
    if (idle == NothingToRun::MonitoringOff)
        m_runStatus->showRunMessage(
            u"O monitoramento está desligado (\"Monitorar e-comerce\", aba Principal): nada a sincronizar."_s);
    else if (idle == NothingToRun::NoMode)
        m_runStatus->showRunMessage(
            u"Nenhum modo escolhido (\"Open Cart\" ou \"Wordpress\", aba Principal): nada a sincronizar."_s);
    m_core.synchronizer.requestRun();
    m_runStatus->showTimer(); // a tick that started nothing still moves the next one
    // A box that waits may open only once the run is off the stack.
    if (m_orderStartQuestion && !m_core.synchronizer.isRunning())
        answerOrderStart(*std::exchange(m_orderStartQuestion, std::nullopt));
}

void MainWindow::askOrderStart(const OrderStartQuestion &question)
{
    m_runStatus->showRunMessage(question.refusal());
    m_orderStartQuestion = question;
}

void MainWindow::answerOrderStart(const OrderStartQuestion &question)
{
    m_askingOrderStart = true;
    const auto asked = qScopeGuard([this] { m_askingOrderStart = false; });
    const QString fromNow = question.fromNowValue();
    const std::optional<int> answer = m_dialogs.choice(
        this, u"Onde começa a importação de pedidos"_s,
        question.message() + u"\n\nA resposta fica gravada em PEDIDOS_DESDE no arquivo de configurações."_s,
        {u"A partir de agora (%1)"_s.arg(fromNow),
         u"Todo o histórico (%1)"_s.arg(OrderStartQuestion::everythingValue())});
    if (!answer)
        return;
    Settings answered = m_settings;
    answered.pedidosDesde = *answer == 0 ? fromNow : OrderStartQuestion::everythingValue();
    try {
        ConfigFile::writeSetting(m_configPath, answered, &Settings::pedidosDesde);
    } catch (const std::exception &e) {
        m_dialogs.error(this, errorText(e));
        return;
    }
    m_settings.pedidosDesde = answered.pedidosDesde;
    m_runStatus->showRunMessage({});
    m_core.synchronizer.requestRun();
    m_runStatus->showTimer();
}

void MainWindow::minimize()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No notification area to come back from: minimise to the taskbar instead of hiding.
        showMinimized();
        return;
    }
    m_tray->setVisible(true);
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
}

void MainWindow::disparar()
{
    if (!m_disparar || refusedDuringRun(m_dialogs, this, m_core.synchronizer))
        return;
    try {
        m_disparar();
    } catch (const std::exception &e) {
        m_dialogs.error(this, errorText(e));
    }
}

void MainWindow::stopTimer()
{
    m_core.syncTimer.stop();
    m_runStatus->showTimer();
}

void MainWindow::openFromTray()
{
    m_tray->hide();
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::exitFromTray()
{
    QApplication::quit();
}

} // namespace vitrana
