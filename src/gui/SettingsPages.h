#pragma once

#include <QTabWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vitrana {

enum class ShopMode;
struct ServerSettings;
struct Settings;

/// Which database a link goes to, as the two "Teste" buttons name it.
enum class LinkSide { Shop, Erp };

/// The window's pages: the main page around the overview the window gives it, and the pages of
/// setting fields. Each field is bound to its setting both ways: what the operator types is the
/// live setting at once, and showSettings() puts the settings back into the fields.
class SettingsPages : public QTabWidget
{
    Q_OBJECT

public:
    /// The page indices the window opens on.
    static constexpr int principalPage{0};
    static constexpr int connectionsPage{1};

    /// @p settings must outlive the pages; @p overview goes on the main page under the modes.
    SettingsPages(Settings &settings, QWidget *overview, QWidget *parent = nullptr);

    /// The settings into the fields, without the fields writing them back.
    void showSettings();

    /// The "e-comerce" page, where the REST grids go.
    QWidget *ecommercePage() const { return m_ecommercePage; }
    /// The two "Teste" buttons, which use the links.
    QList<QPushButton *> linkButtons() const { return {m_testShop, m_testErp}; }

Q_SIGNALS:
    /// A "Teste" button was clicked: the shop's (`Button3`) or the ERP's (`Button6`).
    void testLinkRequested(vitrana::LinkSide side);
    /// The operator changed a setting in a field (not showSettings()).
    void settingsEdited();

private:
    void buildPrincipal(QWidget *overview);
    void buildConnections();
    void buildEcommerce();
    void buildGastronomy();
    void buildSalesApp();
    QWidget *serverGroup(const QString &title, ServerSettings &server, const QStringList &names, QPushButton *test);

    /// A field bound to one setting both ways.
    QLineEdit *textField(const QString &name, QString &setting);
    QSpinBox *integerField(const QString &name, int &setting);
    /// The TLS mode of a link (SSL, SSL_I): an empty setting shows as PREFERIDO, its default; a
    /// mode the window does not know is shown and kept as it stands.
    QComboBox *tlsModeField(const QString &name, QString &setting);

    Settings &m_settings;
    std::vector<std::function<void()>> m_showers; ///< settings -> field, one per bound field
    QWidget *m_ecommercePage{nullptr};
    QPushButton *m_testShop{nullptr};
    QPushButton *m_testErp{nullptr};
    QCheckBox *m_monitor{nullptr};
    QRadioButton *m_openCart{nullptr};
    QRadioButton *m_wordPress{nullptr};
};

} // namespace vitrana
