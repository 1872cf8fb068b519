// The window's pages: the main page and the setting fields, each field bound to its setting both ways.
// Talks to no server: the window only; the "Teste" buttons ask the core.
#include "gui/SettingsPages.h"

#include "config/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>

#include <climits>

namespace vitrana {

namespace {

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

/// A mode's radio button checked selects the mode; unchecked, it clears the mode only when it is
/// still the selected one (the other button may have taken over already).
void followRadioButton(ShopMode &mode, ShopMode own, bool checked)
{
    if (checked)
        mode = own;
    else if (mode == own)
        mode = ShopMode::None;
}

QPushButton *testButton(const QString &name)
{
    auto *b = new QPushButton{QStringLiteral("Teste")};
    b->setObjectName(name);
    return b;
}

} // namespace

SettingsPages::SettingsPages(Settings &settings, QWidget *overview, QWidget *parent)
    : QTabWidget{parent}
    , m_settings{settings}
{
    setObjectName(QStringLiteral("PageControl1"));
    m_testShop = testButton(QStringLiteral("Button3"));
    m_testErp = testButton(QStringLiteral("Button6"));
    connect(m_testShop, &QPushButton::clicked, this, [this] { Q_EMIT testLinkRequested(LinkSide::Shop); });
    connect(m_testErp, &QPushButton::clicked, this, [this] { Q_EMIT testLinkRequested(LinkSide::Erp); });
    buildPrincipal(overview);
    buildConnections();
    buildEcommerce();
    buildGastronomy();
    buildSalesApp();
}

void SettingsPages::showSettings()
{
    for (const auto &show : m_showers)
        show();
}

QLineEdit *SettingsPages::textField(const QString &name, QString &setting)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textChanged, this, [this, &setting](const QString &text) {
        setting = text;
        Q_EMIT settingsEdited();
    });
    m_showers.push_back([edit, &setting] {
        const QSignalBlocker block{edit};
        edit->setText(setting);
    });
    return edit;
}

QComboBox *SettingsPages::tlsModeField(const QString &name, QString &setting)
{
    static const QString preferred = QStringLiteral("PREFERIDO");
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItems({preferred, QStringLiteral("DESATIVADO"), QStringLiteral("EXIGIDO"), QStringLiteral("VERIFICAR")});
    connect(box, &QComboBox::currentTextChanged, this, [this, &setting](const QString &text) {
        setting = text;
        Q_EMIT settingsEdited();
    });
    m_showers.push_back([box, &setting] {
        const QSignalBlocker block{box};
        const QString mode = setting.trimmed().isEmpty() ? preferred : setting.trimmed().toUpper();
        int index = box->findText(mode);
        if (index < 0) {
            box->addItem(setting);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    });
    return box;
}

QSpinBox *SettingsPages::integerField(const QString &name, int &setting)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(INT_MIN, INT_MAX);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(spin, &QSpinBox::valueChanged, this, [this, &setting](int value) {
        setting = value;
        Q_EMIT settingsEdited();
    });
    m_showers.push_back([spin, &setting] {
        const QSignalBlocker block{spin};
        spin->setValue(setting);
    });
    return spin;
}

void SettingsPages::buildPrincipal(QWidget *overview)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout{page};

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
    layout->addWidget(overview, 1);

    addTab(page, QStringLiteral("Principal"));
}

QWidget *SettingsPages::serverGroup(const QString &title, ServerSettings &server, const QStringList &names,
                                    QPushButton *test)
{
    auto *group = new QGroupBox{title};
    auto *form = new QFormLayout{group};
    form->addRow(QStringLiteral("Banco:"), textField(names[0], server.database));
    form->addRow(QStringLiteral("Host:"), textField(names[1], server.host));
    form->addRow(QStringLiteral("Porta"), textField(names[2], server.port));
    QLineEdit *userEdit{textField(names[3], server.user)};
    userEdit->setValidator(new LowerCase{userEdit});
    form->addRow(QStringLiteral("Usuario:"), userEdit);
    QLineEdit *passwordEdit{textField(names[4], server.password)};
    passwordEdit->setEchoMode(QLineEdit::Password);
    // A password typed here is the window's and a save writes it; one that came from a credential
    // stays the credential's, never written, however the credential changes meanwhile.
    connect(passwordEdit, &QLineEdit::textChanged, this, [&server] { server.passwordCredential.clear(); });
    form->addRow(QStringLiteral("Senha:"), passwordEdit);
    // TLS: the mode and the files (SSL, SSL_CA, SSL_CERT, SSL_CHAVE, or the _I keys).
    form->addRow(QStringLiteral("TLS:"), tlsModeField(names[5], server.tls));
    form->addRow(QStringLiteral("Autoridade (CA):"), textField(names[6], server.tlsCa));
    form->addRow(QStringLiteral("Certificado:"), textField(names[7], server.tlsCert));
    form->addRow(QStringLiteral("Chave:"), textField(names[8], server.tlsKey));
    form->addRow(QString{}, test);
    return group;
}

void SettingsPages::buildConnections()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet5"));
    auto *layout = new QHBoxLayout{page};

    // The fields Banco, Host, Porta, Usuario and Senha of each login.
    layout->addWidget(serverGroup(QStringLiteral("Conexão Externa"), m_settings.shop,
                                  {QStringLiteral("banco"), QStringLiteral("host"), QStringLiteral("porta"),
                                   QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("ssl"),
                                   QStringLiteral("sslca"), QStringLiteral("sslcert"), QStringLiteral("sslchave")},
                                  m_testShop));
    layout->addWidget(serverGroup(QStringLiteral("Conexão Interna"), m_settings.erp,
                                  {QStringLiteral("bancoint"), QStringLiteral("hostint"), QStringLiteral("portaint"),
                                   QStringLiteral("usuarioint"), QStringLiteral("senhaint"), QStringLiteral("sslint"),
                                   QStringLiteral("sslcaint"), QStringLiteral("sslcertint"),
                                   QStringLiteral("sslchaveint")},
                                  m_testErp));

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

    addTab(page, QStringLiteral("Conexões e parametros gerais"));
}

void SettingsPages::buildEcommerce()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout{page};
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
    m_ecommercePage = page;
    addTab(page, QStringLiteral("e-comerce"));
}

void SettingsPages::buildGastronomy()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout{page};
    auto *form = new QFormLayout;
    QSpinBox *kind{integerField(QStringLiteral("tipoatendimento"), m_settings.tipoatendimento)};
    kind->setEnabled(false);
    form->addRow(QStringLiteral("Tipo atendimento"), kind);
    auto *baseDate = new QDateEdit;
    baseDate->setObjectName(QStringLiteral("databaseatendimento"));
    baseDate->setEnabled(false);
    form->addRow(QStringLiteral("Data base atendimento"), baseDate);
    layout->addLayout(form);

    auto *inner = new QTabWidget;
    inner->setObjectName(QStringLiteral("PageControl2"));
    const auto innerPage = [](QWidget *field, const QString &caption) {
        auto *w = new QWidget;
        auto *f = new QFormLayout{w};
        f->addRow(caption, field);
        return w;
    };
    inner->addTab(innerPage(textField(QStringLiteral("tempomesa"), m_settings.tempomesa),
                            QStringLiteral("Tempo (milesegundos)")),
                  QStringLiteral("Controle de mesas"));
    auto *ifood = new QLineEdit{QStringLiteral("10000")}; // no key: neither read nor written
    ifood->setObjectName(QStringLiteral("tempoifood"));
    inner->addTab(innerPage(ifood, QStringLiteral("Tempo (milesegundos)")), QStringLiteral("Integração Ifood"));

    auto *orders = new QWidget;
    auto *ordersForm = new QFormLayout{orders};
    auto *hours = new QHBoxLayout;
    QLineEdit *from{textField(QStringLiteral("hora_inicial"), m_settings.hora_inicial)};
    QLineEdit *to{textField(QStringLiteral("hora_final"), m_settings.hora_final)};
    for (QLineEdit *time : {from, to}) {
        const QSignalBlocker quiet{time}; // giving the mask is not an edit of the setting
        time->setInputMask(QStringLiteral("90:00;_"));
    }
    hours->addWidget(from);
    hours->addWidget(new QLabel{QStringLiteral("a")});
    hours->addWidget(to);
    ordersForm->addRow(QStringLiteral("Horário de atendimento"), hours);
    ordersForm->addRow(QStringLiteral("Tempo (milesegundos)"),
                       textField(QStringLiteral("tempopedidogastronomico"), m_settings.tempopedidogastronomico));
    inner->addTab(orders, QStringLiteral("Pedido gastronomico"));
    layout->addWidget(inner, 1);
    addTab(page, QStringLiteral("Gastronomia"));
}

void SettingsPages::buildSalesApp()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet4"));
    auto *form = new QFormLayout{page};
    form->addRow(QStringLiteral("Tempo (milesegundos)"),
                 textField(QStringLiteral("tempoforcavenda"), m_settings.tempoforcavenda));
    addTab(page, QStringLiteral("Aplicativo comercial"));
}

} // namespace vitrana
