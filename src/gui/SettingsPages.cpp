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
#include <QVBoxLayout>
#include <QValidator>

#include <climits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// Turns what the operator types into lower case, as the login fields do.
class LowerCase : public QValidator
{
public:
    using QValidator::QValidator;
    // Rewrites the text in place to lower case and accepts every input, so the field never refuses
    // a keystroke; the cursor position is left untouched.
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
    // Either order of the two toggled signals ends the same way. Switching OpenCart to WordPress:
    // if WordPress's true comes first, OpenCart's false finds the mode no longer OpenCart and
    // leaves it; if OpenCart's false comes first, the mode goes to None and WordPress's true then
    // sets WordPress.
    if (checked)
        mode = own;
    else if (mode == own)
        mode = ShopMode::None;
}

// The button is created without a parent; it gets one only when serverGroup puts it in a form row.
QPushButton *testButton(const QString &name)
{
    auto *b = new QPushButton{u"Teste"_s};
    b->setObjectName(name);
    return b;
}

} // namespace

// Both test buttons must exist before buildConnections, which places them in the server groups.
// The build calls run in tab order, so Principal is index 0 and the connections page index 1,
// matching principalPage and connectionsPage.
SettingsPages::SettingsPages(Settings &settings, QWidget *overview, QWidget *parent)
    : QTabWidget{parent}
    , m_settings{settings}
{
    setObjectName(u"PageControl1"_s);
    m_testShop = testButton(u"Button3"_s);
    m_testErp = testButton(u"Button6"_s);
    connect(m_testShop, &QPushButton::clicked, this, [this] { Q_EMIT testLinkRequested(LinkSide::Shop); });
    connect(m_testErp, &QPushButton::clicked, this, [this] { Q_EMIT testLinkRequested(LinkSide::Erp); });
    buildPrincipal(overview);
    buildConnections();
    buildEcommerce();
    buildGastronomy();
    buildSalesApp();
}

// Runs every shower in the order the fields were built. Each shower blocks its own widgets'
// signals, so showing settings neither writes them back nor emits settingsEdited.
void SettingsPages::showSettings()
{
    for (const auto &show : m_showers)
        show();
}

// The setting is held by reference in both lambdas, so it must live as long as the field; Settings
// outliving the pages is what keeps that reference valid.
QLineEdit *SettingsPages::textField(const QString &name, QString &setting)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textChanged, this, [this, &setting](const QString &text) {
        setting = text;
        Q_EMIT settingsEdited();
    });
    m_showers.push_back([edit, &setting] {
        // setText would otherwise emit textChanged, writing the same text back and emitting
        // settingsEdited as if the operator had typed.
        const QSignalBlocker block{edit};
        edit->setText(setting);
    });
    return edit;
}

QComboBox *SettingsPages::tlsModeField(const QString &name, QString &setting)
{
    // The lambda below can use this static without capturing it, and every TLS box shares it.
    static const QString preferred = u"PREFERIDO"_s;
    auto *box = new QComboBox;
    box->setObjectName(name);
    // The items are added before the connect, so the initial selection of PREFERIDO does not
    // overwrite the setting.
    box->addItems({preferred, u"DESATIVADO"_s, u"EXIGIDO"_s, u"VERIFICAR"_s});
    connect(box, &QComboBox::currentTextChanged, this, [this, &setting](const QString &text) {
        setting = text;
        Q_EMIT settingsEdited();
    });
    m_showers.push_back([box, &setting] {
        const QSignalBlocker block{box};
        // Trimmed and upper-cased before lookup: " exigido " finds EXIGIDO at index 2, and an
        // empty or blank setting selects PREFERIDO at index 0.
        const QString mode = setting.trimmed().isEmpty() ? preferred : setting.trimmed().toUpper();
        int index = box->findText(mode);
        // A mode not in the list is appended exactly as the setting holds it and then selected, so
        // it is shown rather than replaced by a known mode.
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
    // The full int range, so any stored value shows without clamping. With no arrow buttons, the
    // value can only be typed.
    spin->setRange(INT_MIN, INT_MAX);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // valueChanged fires on each keystroke that changes the number, so the setting follows the
    // typing digit by digit.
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
    page->setObjectName(u"TabSheet1"_s);
    auto *layout = new QVBoxLayout{page};

    m_monitor = new QCheckBox{u"Monitorar e-comerce"_s};
    m_monitor->setObjectName(u"CheckBox1"_s);
    // The check box writes monitoring directly on every toggle. The shower below blocks it, so
    // showing does not write it back.
    connect(m_monitor, &QCheckBox::toggled, this, [this](bool on) { m_settings.monitoring = on; });
    m_openCart = new QRadioButton{u"Open Cart"_s};
    m_openCart->setObjectName(u"RadioButton1"_s);
    m_wordPress = new QRadioButton{u"Wordpress"_s};
    m_wordPress->setObjectName(u"RadioButton2"_s);
    connect(m_openCart, &QRadioButton::toggled, this,
            [this](bool on) { followRadioButton(m_settings.shopMode, ShopMode::OpenCart, on); });
    connect(m_wordPress, &QRadioButton::toggled, this,
            [this](bool on) { followRadioButton(m_settings.shopMode, ShopMode::WordPress, on); });
    // One shower serves all three widgets of the modes row.
    m_showers.push_back([this] {
        const QSignalBlocker a{m_monitor}, b{m_openCart}, c{m_wordPress};
        m_monitor->setChecked(m_settings.monitoring);
        // Exclusive buttons cannot both be unchecked by setChecked(false); switch exclusivity off.
        m_openCart->setAutoExclusive(false);
        m_wordPress->setAutoExclusive(false);
        // With ShopMode::None both buttons end unchecked. Turning exclusivity back on afterwards
        // does not check either of them.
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
    // Stretch factor 1 gives the overview all the height the modes row leaves.
    layout->addWidget(overview, 1);

    addTab(page, u"Principal"_s);
}

// names must hold at least nine entries, indexed 0 to 8, in this order: database, host, port,
// user, password, TLS mode, CA, certificate and key.
QWidget *SettingsPages::serverGroup(const QString &title, ServerSettings &server, const QStringList &names,
                                    QPushButton *test)
{
    auto *group = new QGroupBox{title};
    auto *form = new QFormLayout{group};
    form->addRow(u"Banco:"_s, textField(names[0], server.database));
    form->addRow(u"Host:"_s, textField(names[1], server.host));
    form->addRow(u"Porta"_s, textField(names[2], server.port));
    QLineEdit *userEdit{textField(names[3], server.user)};
    // The validator is parented to the edit and is deleted with it.
    userEdit->setValidator(new LowerCase{userEdit});
    form->addRow(u"Usuario:"_s, userEdit);
    QLineEdit *passwordEdit{textField(names[4], server.password)};
    passwordEdit->setEchoMode(QLineEdit::Password);
    // A password typed here is the window's and a save writes it; one that came from a credential
    // stays the credential's, never written, however the credential changes meanwhile.
    connect(passwordEdit, &QLineEdit::textChanged, this, [&server] { server.passwordCredential.clear(); });
    form->addRow(u"Senha:"_s, passwordEdit);
    // TLS: the mode and the files (SSL, SSL_CA, SSL_CERT, SSL_CHAVE, or the _I keys).
    form->addRow(u"TLS:"_s, tlsModeField(names[5], server.tls));
    form->addRow(u"Autoridade (CA):"_s, textField(names[6], server.tlsCa));
    form->addRow(u"Certificado:"_s, textField(names[7], server.tlsCert));
    form->addRow(u"Chave:"_s, textField(names[8], server.tlsKey));
    // An empty label puts the test button under the fields, in the field column.
    form->addRow(QString{}, test);
    return group;
}

void SettingsPages::buildConnections()
{
    auto *page = new QWidget;
    page->setObjectName(u"TabSheet5"_s);
    auto *layout = new QHBoxLayout{page};

    // The fields Banco, Host, Porta, Usuario and Senha of each login.
    layout->addWidget(serverGroup(u"Conexão Externa"_s, m_settings.shop,
                                  {u"banco"_s, u"host"_s, u"porta"_s, u"Edit1"_s, u"Edit2"_s, u"ssl"_s, u"sslca"_s,
                                   u"sslcert"_s, u"sslchave"_s},
                                  m_testShop));
    // The shop group takes m_testShop and the ERP group m_testErp, so each button sits with the
    // login it tests.
    layout->addWidget(serverGroup(u"Conexão Interna"_s, m_settings.erp,
                                  {u"bancoint"_s, u"hostint"_s, u"portaint"_s, u"usuarioint"_s, u"senhaint"_s,
                                   u"sslint"_s, u"sslcaint"_s, u"sslcertint"_s, u"sslchaveint"_s},
                                  m_testErp));

    // An untitled group of integer-bound fields, shown to the right of the two logins.
    auto *codes = new QGroupBox;
    auto *form = new QFormLayout{codes};
    form->addRow(u"Empresa:"_s, integerField(u"empresa"_s, m_settings.empresa));
    form->addRow(u"Usuário:"_s, integerField(u"usuario"_s, m_settings.usuario));
    form->addRow(u"Tabela:"_s, integerField(u"tabela"_s, m_settings.tabela));
    form->addRow(u"Tipo movimento"_s, integerField(u"tipomovimento"_s, m_settings.tipomovimento));
    form->addRow(u"Setor"_s, integerField(u"setor"_s, m_settings.setor));
    form->addRow(u"Histórico venda"_s, integerField(u"historico"_s, m_settings.historico));
    form->addRow(u"Tabela de custo"_s, integerField(u"tabela_custo"_s, m_settings.tabela_custo));
    form->addRow(u"Linguagem"_s, integerField(u"linguagem"_s, m_settings.linguagem));
    layout->addWidget(codes);
    layout->addStretch();

    addTab(page, u"Conexões e parametros gerais"_s);
}

void SettingsPages::buildEcommerce()
{
    auto *page = new QWidget;
    page->setObjectName(u"TabSheet2"_s);
    auto *layout = new QVBoxLayout{page};
    auto *fields = new QHBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(u"Situação pago"_s, integerField(u"situacaopago"_s, m_settings.situacaopago));
    form->addRow(u"Situação finalizado"_s, integerField(u"situacaofinalizado"_s, m_settings.situacaofinalizado));
    auto *sent = new QHBoxLayout;
    // Two integer settings side by side in one row, separated by an arrow label.
    sent->addWidget(integerField(u"enviado"_s, m_settings.enviado));
    sent->addWidget(new QLabel{u"-->"_s});
    sent->addWidget(integerField(u"enviadoexterno"_s, m_settings.enviadoexterno));
    form->addRow(u"Situação enviado"_s, sent);
    // A time bound as text rather than as an integer, so whatever is typed is stored as it stands.
    form->addRow(u"Tempo (milesegundos)"_s, textField(u"tempoecomerce"_s, m_settings.tempoecomerce));
    fields->addLayout(form);
    fields->addStretch();
    layout->addLayout(fields);
    layout->addStretch();
    // Kept for ecommercePage(), so the window can add its grids to this page later.
    m_ecommercePage = page;
    addTab(page, u"e-comerce"_s);
}

void SettingsPages::buildGastronomy()
{
    auto *page = new QWidget;
    page->setObjectName(u"TabSheet3"_s);
    auto *layout = new QVBoxLayout{page};
    auto *form = new QFormLayout;
    QSpinBox *kind{integerField(u"tipoatendimento"_s, m_settings.tipoatendimento)};
    // Still bound, so showSettings shows the value, but the operator cannot edit it.
    kind->setEnabled(false);
    form->addRow(u"Tipo atendimento"_s, kind);
    // Not bound to any setting and disabled; it only shows the editor's own date.
    auto *baseDate = new QDateEdit;
    baseDate->setObjectName(u"databaseatendimento"_s);
    baseDate->setEnabled(false);
    form->addRow(u"Data base atendimento"_s, baseDate);
    layout->addLayout(form);

    auto *inner = new QTabWidget;
    inner->setObjectName(u"PageControl2"_s);
    // Wraps one field and its caption in a single-row form, making one page of the inner tabs.
    const auto innerPage = [](QWidget *field, const QString &caption) {
        auto *w = new QWidget;
        auto *f = new QFormLayout{w};
        f->addRow(caption, field);
        return w;
    };
    inner->addTab(innerPage(textField(u"tempomesa"_s, m_settings.tempomesa), u"Tempo (milesegundos)"_s),
                  u"Controle de mesas"_s);
    auto *ifood = new QLineEdit{u"10000"_s}; // no key: neither read nor written
    ifood->setObjectName(u"tempoifood"_s);
    inner->addTab(innerPage(ifood, u"Tempo (milesegundos)"_s), u"Integração Ifood"_s);

    auto *orders = new QWidget;
    auto *ordersForm = new QFormLayout{orders};
    auto *hours = new QHBoxLayout;
    QLineEdit *from{textField(u"hora_inicial"_s, m_settings.hora_inicial)};
    QLineEdit *to{textField(u"hora_final"_s, m_settings.hora_final)};
    for (QLineEdit *time : {from, to}) {
        // Setting the mask can change the text and emit textChanged, which would write the setting
        // and emit settingsEdited. Later setText calls from the shower go through the mask.
        const QSignalBlocker quiet{time}; // giving the mask is not an edit of the setting
        time->setInputMask(u"90:00;_"_s);
    }
    hours->addWidget(from);
    hours->addWidget(new QLabel{u"a"_s});
    hours->addWidget(to);
    ordersForm->addRow(u"Horário de atendimento"_s, hours);
    ordersForm->addRow(u"Tempo (milesegundos)"_s,
                       textField(u"tempopedidogastronomico"_s, m_settings.tempopedidogastronomico));
    inner->addTab(orders, u"Pedido gastronomico"_s);
    layout->addWidget(inner, 1);
    addTab(page, u"Gastronomia"_s);
}

void SettingsPages::buildSalesApp()
{
    auto *page = new QWidget;
    page->setObjectName(u"TabSheet4"_s);
    auto *form = new QFormLayout{page};
    form->addRow(u"Tempo (milesegundos)"_s, textField(u"tempoforcavenda"_s, m_settings.tempoforcavenda));
    // The last tab, at index 4.
    addTab(page, u"Aplicativo comercial"_s);
}

} // namespace vitrana
