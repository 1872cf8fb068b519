#include "gui/MainWindow.h"

#include "config/ConfigFile.h"
#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "gui/LogModel.h"
#include "gui/TrayIcon.h"
#include "sync/ConnectionSetup.h"
#include "sync/LogBook.h"
#include "sync/RunSummary.h"
#include "text/Error.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QScrollBar>
#include <QValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>

namespace vitrana {

namespace {

constexpr int logRefreshMs = 60000;

/// Turns what the operator types into lower case, as the login fields do.
class LowerCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

void forceLowerCase(QLineEdit *edit)
{
    edit->setValidator(new LowerCase{edit});
}

/// A mode's radio button checked selects the mode; unchecked, it clears the mode only when it is
/// still the selected one (the other button may have taken over already).
void followRadioButton(ShopMode &mode, ShopMode own, bool checked)
{
    if (checked)
        mode = own;
    else if (mode == own)
        mode = ShopMode::None;
}

} // namespace

MainWindow::MainWindow(Clock &clock, Dialogs &dialogs, QString configPath, QWidget *parent)
    : QMainWindow{parent}
    , m_dialogs{dialogs}
    , m_configPath{std::move(configPath)}
    , m_core{*this, clock}
{
    setObjectName(QStringLiteral("Form_Vitrana"));
    setWindowTitle(QStringLiteral("Vitrana / Aplicativos"));
    resize(960, 524);

    m_logBook = std::make_unique<LogBook>(m_core.cad, m_core.synchronizer);
    m_logModel = new LogModel{*m_logBook, this};

    auto *central = new QWidget{this};
    auto *layout = new QVBoxLayout{central};
    m_progress = new QProgressBar{central};
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setFixedHeight(16);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 0);
    m_progress->setMaximum(100);
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    m_pages = new QTabWidget{central};
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    buildPrincipal(m_pages);
    buildConnections(m_pages);
    buildEcommerce(m_pages);
    buildGastronomy(m_pages);
    buildSalesApp(m_pages);
    layout->addWidget(m_pages, 1);

    auto *row = new QWidget{central};
    buildButtons(row);
    layout->addWidget(row);
    setCentralWidget(central);
    // The last run's summary stays in the status bar until the next one; clipped, it is whole in
    // the hint.
    m_summary = new QLabel{this};
    m_summary->setObjectName(QStringLiteral("lbresumo"));
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(m_summary, 1);

    buildTray();

    // Key preview: the window sees key presses before the focused control, so Esc closes it
    // from whatever control has the focus.
    qApp->installEventFilter(this);
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        connect(app, &Application::unexpectedError, this, &MainWindow::reportUnexpected);

    m_core.syncTimer.setObjectName(QStringLiteral("timer1"));
    connect(&m_core.syncTimer, &QTimer::timeout, this, &MainWindow::Button4Click);
    m_logRefreshTimer.setObjectName(QStringLiteral("Timer2"));
    m_logRefreshTimer.setInterval(logRefreshMs);
    connect(&m_logRefreshTimer, &QTimer::timeout, this, &MainWindow::Timer2Timer);
    m_logRefreshTimer.start();

    showSettings();
}

MainWindow::~MainWindow()
{
    // The core goes before Qt's own teardown of the window (hiding it, deleting the widgets): no
    // event of that teardown may reach us.
    qApp->removeEventFilter(this);
}

QLineEdit *MainWindow::textField(const QString &name, QString &setting)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textChanged, this, [&setting](const QString &text) { setting = text; });
    m_showers.push_back([edit, &setting] {
        const QSignalBlocker block{edit};
        edit->setText(setting);
    });
    return edit;
}

QSpinBox *MainWindow::integerField(const QString &name, int &setting)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(INT_MIN, INT_MAX);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(spin, &QSpinBox::valueChanged, this, [&setting](int value) { setting = value; });
    m_showers.push_back([spin, &setting] {
        const QSignalBlocker block{spin};
        spin->setValue(setting);
    });
    return spin;
}

QPushButton *MainWindow::button(const QString &name, const QString &caption, void (MainWindow::*handler)())
{
    auto *b = new QPushButton{caption};
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

void MainWindow::buildPrincipal(QTabWidget *pages)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout{tab};

    m_monitor = new QCheckBox{QStringLiteral("Monitorar e-comerce")};
    m_monitor->setObjectName(QStringLiteral("CheckBox1"));
    connect(m_monitor, &QCheckBox::toggled, this, [this](bool on) { m_settings.monitoring = on; });
    m_openCart = new QRadioButton{QStringLiteral("Open Cart")};
    m_openCart->setObjectName(QStringLiteral("RadioButton1"));
    m_wordPress = new QRadioButton{QStringLiteral("Wordpress")};
    m_wordPress->setObjectName(QStringLiteral("RadioButton2"));
    connect(m_openCart, &QRadioButton::toggled, this,
            [this](bool on) { followRadioButton(m_settings.shopMode, ShopMode::OpenCart, on); });
    connect(m_wordPress, &QRadioButton::toggled, this,
            [this](bool on) { followRadioButton(m_settings.shopMode, ShopMode::WordPress, on); });
    m_showers.push_back([this] {
        const QSignalBlocker a{m_monitor}, b{m_openCart}, c{m_wordPress};
        m_monitor->setChecked(m_settings.monitoring);
        // Exclusive buttons cannot both be unchecked by setChecked(false); switch exclusivity off.
        m_openCart->setAutoExclusive(false);
        m_wordPress->setAutoExclusive(false);
        m_openCart->setChecked(m_settings.shopMode == ShopMode::OpenCart);
        m_wordPress->setChecked(m_settings.shopMode == ShopMode::WordPress);
        m_openCart->setAutoExclusive(true);
        m_wordPress->setAutoExclusive(true);
    });
    auto *modes = new QHBoxLayout;
    modes->addWidget(m_monitor);
    modes->addWidget(m_openCart);
    modes->addWidget(m_wordPress);
    modes->addStretch();
    layout->addLayout(modes);

    auto *caption = new QLabel{QStringLiteral(
        "    ENVIANDO: USUARIO, PARAMETROS, CONDICAO, CLIENTE, CIDADE, PRODUTO, ESTOQUE,\n"
        "    ITEMS_TABELA (TABELA PRECO), FOTOS.\n"
        "    RECEBENDO: CLIENTE, CIDADE, PEDIDO.\n"
        "    ENVIA SINCRONISMO STATUS.")};
    caption->setObjectName(QStringLiteral("Label31"));
    layout->addWidget(caption);

    m_lbtabela = new QLabel{QStringLiteral("Tabelas sincronizadas")};
    m_lbtabela->setObjectName(QStringLiteral("lbtabela"));
    m_lbtabela->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_lbtabela->font();
    bold.setBold(true);
    bold.setPixelSize(20);
    m_lbtabela->setFont(bold);
    layout->addWidget(m_lbtabela);

    m_logGrid = new QTableView;
    m_logGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_logGrid->setModel(m_logModel);
    m_logGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_logGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_logGrid->verticalHeader()->hide();
    m_logGrid->setColumnWidth(1, 41);
    m_logGrid->setColumnWidth(2, 591);
    m_logGrid->setColumnWidth(3, 227);
    m_logGrid->viewport()->installEventFilter(this);
    connect(m_logGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MainWindow::showLogRow);
    connect(m_logModel, &QAbstractItemModel::modelReset, this, &MainWindow::showLogRow);
    layout->addWidget(m_logGrid, 1);

    m_logText = new QLabel;
    m_logText->setObjectName(QStringLiteral("DBText1"));
    m_logText->setWordWrap(true);
    m_logText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_logText);

    auto *workBuffer = new QPlainTextEdit{tab};
    workBuffer->setObjectName(QStringLiteral("memopagamento"));
    workBuffer->hide();

    pages->addTab(tab, QStringLiteral("Principal"));
}

void MainWindow::buildConnections(QTabWidget *pages)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet5"));
    auto *layout = new QHBoxLayout{tab};

    // names: the fields Banco, Host, Porta, Usuario and Senha.
    auto connectionGroup = [this](const QString &title, ServerSettings &server, const QStringList &names,
                                  const QString &testName, void (MainWindow::*test)()) {
        auto *group = new QGroupBox{title};
        auto *form = new QFormLayout{group};
        form->addRow(QStringLiteral("Banco:"), textField(names[0], server.database));
        form->addRow(QStringLiteral("Host:"), textField(names[1], server.host));
        form->addRow(QStringLiteral("Porta"), textField(names[2], server.port));
        QLineEdit *userEdit = textField(names[3], server.user);
        forceLowerCase(userEdit);
        form->addRow(QStringLiteral("Usuario:"), userEdit);
        QLineEdit *passwordEdit = textField(names[4], server.password);
        passwordEdit->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Senha:"), passwordEdit);
        QPushButton *testButton = button(testName, QStringLiteral("Teste"), test);
        m_linkButtons << testButton;
        form->addRow(QString{}, testButton);
        return group;
    };
    layout->addWidget(connectionGroup(QStringLiteral("Conexão Externa"), m_settings.shop,
                                      {QStringLiteral("banco"), QStringLiteral("host"), QStringLiteral("porta"),
                                       QStringLiteral("Edit1"), QStringLiteral("Edit2")},
                                      QStringLiteral("Button3"), &MainWindow::Button3Click));
    layout->addWidget(connectionGroup(QStringLiteral("Conexão Interna"), m_settings.erp,
                                      {QStringLiteral("bancoint"), QStringLiteral("hostint"), QStringLiteral("portaint"),
                                       QStringLiteral("usuarioint"), QStringLiteral("senhaint")},
                                      QStringLiteral("Button6"), &MainWindow::Button6Click));

    auto *codes = new QGroupBox;
    auto *form = new QFormLayout{codes};
    form->addRow(QStringLiteral("Empresa:"), integerField(QStringLiteral("empresa"), m_settings.empresa));
    form->addRow(QStringLiteral("Usuário:"), integerField(QStringLiteral("usuario"), m_settings.usuario));
    form->addRow(QStringLiteral("Tabela:"), integerField(QStringLiteral("tabela"), m_settings.tabela));
    form->addRow(QStringLiteral("Tipo movimento"),
                 integerField(QStringLiteral("tipomovimento"), m_settings.tipomovimento));
    form->addRow(QStringLiteral("Setor"), integerField(QStringLiteral("setor"), m_settings.setor));
    form->addRow(QStringLiteral("Histórico venda"), integerField(QStringLiteral("historico"), m_settings.historico));
    form->addRow(QStringLiteral("Tabela de custo"),
                 integerField(QStringLiteral("tabela_custo"), m_settings.tabela_custo));
    form->addRow(QStringLiteral("Linguagem"), integerField(QStringLiteral("linguagem"), m_settings.linguagem));
    layout->addWidget(codes);
    layout->addStretch();

    pages->addTab(tab, QStringLiteral("Conexões e parametros gerais"));
}

void MainWindow::buildEcommerce(QTabWidget *pages)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout{tab};
    auto *fields = new QHBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Situação pago"),
                 integerField(QStringLiteral("situacaopago"), m_settings.situacaopago));
    form->addRow(QStringLiteral("Situação finalizado"),
                 integerField(QStringLiteral("situacaofinalizado"), m_settings.situacaofinalizado));
    auto *sent = new QHBoxLayout;
    sent->addWidget(integerField(QStringLiteral("enviado"), m_settings.enviado));
    sent->addWidget(new QLabel{QStringLiteral("-->")});
    sent->addWidget(integerField(QStringLiteral("enviadoexterno"), m_settings.enviadoexterno));
    form->addRow(QStringLiteral("Situação enviado"), sent);
    form->addRow(QStringLiteral("Tempo (milesegundos)"),
                 textField(QStringLiteral("tempoecomerce"), m_settings.tempoecomerce));
    fields->addLayout(form);
    fields->addStretch();
    layout->addLayout(fields);
    layout->addStretch();
    m_ecommerceTab = tab;
    pages->addTab(tab, QStringLiteral("e-comerce"));
}

void MainWindow::buildGastronomy(QTabWidget *pages)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout{tab};
    auto *form = new QFormLayout;
    QSpinBox *kind = integerField(QStringLiteral("tipoatendimento"), m_settings.tipoatendimento);
    kind->setEnabled(false);
    form->addRow(QStringLiteral("Tipo atendimento"), kind);
    auto *baseDate = new QDateEdit;
    baseDate->setObjectName(QStringLiteral("databaseatendimento"));
    baseDate->setEnabled(false);
    form->addRow(QStringLiteral("Data base atendimento"), baseDate);
    layout->addLayout(form);

    auto *inner = new QTabWidget;
    inner->setObjectName(QStringLiteral("PageControl2"));
    auto page = [](QWidget *field, const QString &caption) {
        auto *w = new QWidget;
        auto *f = new QFormLayout{w};
        f->addRow(caption, field);
        return w;
    };
    inner->addTab(page(textField(QStringLiteral("tempomesa"), m_settings.tempomesa),
                       QStringLiteral("Tempo (milesegundos)")),
                  QStringLiteral("Controle de mesas"));
    auto *ifood = new QLineEdit{QStringLiteral("10000")}; // no key: neither read nor written
    ifood->setObjectName(QStringLiteral("tempoifood"));
    inner->addTab(page(ifood, QStringLiteral("Tempo (milesegundos)")), QStringLiteral("Integração Ifood"));

    auto *orders = new QWidget;
    auto *ordersForm = new QFormLayout{orders};
    auto *hours = new QHBoxLayout;
    for (auto [name, setting] : {std::pair{QStringLiteral("hora_inicial"), &m_settings.hora_inicial},
                                 std::pair{QStringLiteral("hora_final"), &m_settings.hora_final}}) {
        QLineEdit *time = textField(name, *setting);
        const QSignalBlocker quiet{time}; // giving the mask is not an edit of the setting
        time->setInputMask(QStringLiteral("90:00;_"));
        hours->addWidget(time);
        if (name == u"hora_inicial")
            hours->addWidget(new QLabel{QStringLiteral("a")});
    }
    ordersForm->addRow(QStringLiteral("Horário de atendimento"), hours);
    ordersForm->addRow(QStringLiteral("Tempo (milesegundos)"),
                       textField(QStringLiteral("tempopedidogastronomico"), m_settings.tempopedidogastronomico));
    inner->addTab(orders, QStringLiteral("Pedido gastronomico"));
    layout->addWidget(inner, 1);
    pages->addTab(tab, QStringLiteral("Gastronomia"));
}

void MainWindow::buildSalesApp(QTabWidget *pages)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet4"));
    auto *form = new QFormLayout{tab};
    form->addRow(QStringLiteral("Tempo (milesegundos)"),
                 textField(QStringLiteral("tempoforcavenda"), m_settings.tempoforcavenda));
    pages->addTab(tab, QStringLiteral("Aplicativo comercial"));
}

void MainWindow::buildButtons(QWidget *row)
{
    auto *layout = new QHBoxLayout{row};
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *logButton :
         {button(QStringLiteral("Button7"), QStringLiteral("Atualiza log"), &MainWindow::Button7Click),
          button(QStringLiteral("Button11"), QStringLiteral("Apagar log"), &MainWindow::Button11Click)}) {
        m_linkButtons << logButton;
        layout->addWidget(logButton);
    }
    layout->addWidget(button(QStringLiteral("Button8"), QStringLiteral("disparar"), &MainWindow::Button8Click));
    layout->addWidget(
        button(QStringLiteral("Button2"), QStringLiteral("Salvar configurações"), &MainWindow::Button2Click));
    layout->addWidget(button(QStringLiteral("Button5"), QStringLiteral("Minimizar"), &MainWindow::Button5Click));
    layout->addWidget(button(QStringLiteral("Button4"), QStringLiteral("Sincronizar"), &MainWindow::Button4Click));
    layout->addWidget(button(QStringLiteral("Button10"), QStringLiteral("Parar timer"), &MainWindow::Button10Click));
    layout->addWidget(button(QStringLiteral("Button1"), QStringLiteral("Fechar"), &MainWindow::Button1Click));
    layout->addStretch();
}

void MainWindow::buildTray()
{
    m_tray = new TrayIcon{this};
    m_balloonText = QStringLiteral("Vitrana APP trabalhando...");
    connect(m_tray, &TrayIcon::openRequested, this, &MainWindow::pmnuiOpenClick);
    connect(m_tray, &TrayIcon::exitRequested, this, &MainWindow::pmnuiExitClick);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void MainWindow::showSettings()
{
    for (const auto &show : m_showers)
        show();
}

void MainWindow::FormCreate()
{
    const StartupOutcome outcome = m_core.start(m_configPath);
    showSettings();
    if (!outcome.ok) {
        m_dialogs.error(this, outcome.error);
        m_pages->setCurrentIndex(1);
        return;
    }
    if (outcome.interval > 0)
        m_core.syncTimer.start();
    m_pages->setCurrentIndex(0);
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

void MainWindow::showSummary(const RunSummary &summary)
{
    statusBar()->clearMessage(); // a message of the run would hide it
    m_summary->setText(summary.text());
    // The last run's failed rows, one per line, where the operator looks for what went wrong.
    QStringList lines{summary.text()};
    for (const FailedRow &row : summary.failures)
        lines << row.text();
    m_summary->setToolTip(lines.join(u'\n'));
    m_tray->showSummary(summary.shortText());
}

void MainWindow::setLabel(const QString &label)
{
    m_lbtabela->setText(label);
}

void MainWindow::setProgress(int position, int maximum)
{
    // A phase without rows is done; Qt would show a range of 0 to 0 as busy.
    if (maximum <= 0) {
        m_progress->setRange(0, 1);
        m_progress->setValue(1);
        return;
    }
    m_progress->setRange(0, maximum);
    m_progress->setValue(position);
}

void MainWindow::processPendingEvents()
{
    QApplication::processEvents();
}

void MainWindow::setRunActive(bool active)
{
    for (QPushButton *b : std::as_const(m_linkButtons))
        b->setEnabled(!active);
}

bool MainWindow::refusedDuringRun()
{
    if (!m_core.synchronizer.isRunning())
        return false;
    m_dialogs.information(this, RunInProgress{}.message());
    return true;
}

void MainWindow::reportUnexpected(const QString &text)
{
    reportAndLog(m_core.log, QStringLiteral("Erro inesperado. Erro: "), text);
}

void MainWindow::showLogRow()
{
    const QModelIndex current = m_logGrid->currentIndex();
    m_logText->setText(current.isValid() ? m_logModel->description(current.row()) : QString{});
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
    // Releasing the mouse over the grid puts the whole description of the row into its hint.
    if (watched == m_logGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex current = m_logGrid->currentIndex();
        m_logGrid->setToolTip(current.isValid() ? m_logModel->description(current.row()) : QString{});
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    Q_EMIT closed();
}

void MainWindow::Button1Click()
{
    close();
}

void MainWindow::Button2Click()
{
    try {
        ConfigFile::write(m_configPath, m_settings);
    } catch (const std::exception &e) {
        m_dialogs.error(this, errorText(e));
        return;
    }
    m_dialogs.information(this, QStringLiteral("Configurações salvas com sucesso!"));
}

void MainWindow::Button3Click()
{
    if (refusedDuringRun())
        return;
    const ConnectionTestResult result = m_core.testShopConnection();
    result.ok ? m_dialogs.information(this, result.message) : m_dialogs.error(this, result.message);
}

void MainWindow::Button6Click()
{
    if (refusedDuringRun())
        return;
    const ConnectionTestResult result = m_core.testErpConnection();
    result.ok ? m_dialogs.information(this, result.message) : m_dialogs.error(this, result.message);
}

void MainWindow::Button4Click()
{
    m_core.synchronizer.requestRun();
}

void MainWindow::Button5Click()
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

void MainWindow::Button7Click()
{
    if (refusedDuringRun())
        return;
    try {
        m_logModel->change([this] { m_logBook->reload(); });
    } catch (const std::exception &e) {
        m_dialogs.error(this, errorText(e));
    }
}

void MainWindow::Button8Click()
{
    if (!m_disparar)
        return;
    try {
        m_disparar();
    } catch (const std::exception &e) {
        m_dialogs.error(this, errorText(e));
    }
}

void MainWindow::Button10Click()
{
    m_core.syncTimer.stop();
}

void MainWindow::Button11Click()
{
    if (refusedDuringRun())
        return;
    if (!m_dialogs.question(this, QStringLiteral("Excluir logs"), QStringLiteral("Excluir todos os logs?")))
        return;
    try {
        m_logModel->change([this] { m_logBook->deleteAll(); });
    } catch (const std::exception &e) {
        m_dialogs.error(this, errorText(e));
    }
}

void MainWindow::Timer2Timer()
{
    if (!m_logBook->refreshDue())
        return;
    // The grid keeps its place: the same scroll offset, and the current row on the same log row.
    const QModelIndex current = m_logGrid->currentIndex();
    const qint64 currentKey = current.isValid() ? m_logModel->key(current.row()) : -1;
    const int scroll = m_logGrid->verticalScrollBar()->value();
    try {
        m_logModel->change([this] { m_logBook->refresh(); });
    } catch (const std::exception &e) {
        // A refresh that fails leaves the grid empty; the next one or "Atualiza log" tries again.
        statusBar()->showMessage(errorText(e));
        return;
    }
    m_logGrid->verticalScrollBar()->setValue(scroll);
    if (const int row = m_logModel->rowOf(currentKey); row >= 0)
        m_logGrid->setCurrentIndex(m_logModel->index(row, current.column()));
}

void MainWindow::pmnuiOpenClick()
{
    m_tray->hide();
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::pmnuiExitClick()
{
    QApplication::quit();
}

} // namespace vitrana
