#pragma once

#include "app/Core.h"
#include "sync/RunView.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace vitrana {

class Clock;
class Dialogs;
class LogBook;
class LogModel;
class TrayIcon;

/// The main window: the setting fields (which are the live settings), the command buttons, the
/// log grid, the progress bar, the status label and the tray icon. It makes the core with itself as
/// the view, binds widgets to it and does nothing else; every behaviour lives in the core.
class MainWindow : public QMainWindow, public RunView
{
    Q_OBJECT

public:
    /// @param clock and @p dialogs must outlive the window.
    MainWindow(Clock &clock, Dialogs &dialogs, QString configPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// Reads the settings file into the fields, sets up both links and starts the timer
    /// (or, for a value that fails its conversion, reports it and opens on the connections tab).
    void FormCreate();

    /// What "disparar" calls (the REST module); set by whoever made the module.
    void setDisparar(std::function<void()> action) { m_disparar = std::move(action); }
    /// Extra widgets (the REST grids) placed on the "e-comerce" tab by their owner.
    QWidget *ecommerceTab() const { return m_ecommerceTab; }

    // RunView
    void showStatus(const QString &message, const QString &label, bool showBalloon) override;
    void setLabel(const QString &label) override;
    void setProgress(int position, int maximum) override;
    void processPendingEvents() override;
    void showSummary(const RunSummary &summary) override;

    // Handlers, named after their controls.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button10Click();
    void Button11Click();
    void Timer2Timer();
    void pmnuiOpenClick();
    void pmnuiExitClick();

    Core &core() { return m_core; }
    QTimer &logRefreshTimer() { return m_logRefreshTimer; }
    TrayIcon *trayIcon() const { return m_tray; }
    /// The balloon text as last set (shown or not).
    QString balloonText() const { return m_balloonText; }

Q_SIGNALS:
    /// The window was closed ("Fechar", Esc or the title bar): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPrincipal(QTabWidget *pages);
    void buildConnections(QTabWidget *pages);
    void buildEcommerce(QTabWidget *pages);
    void buildGastronomy(QTabWidget *pages);
    void buildSalesApp(QTabWidget *pages);
    void buildButtons(QWidget *row);
    void buildTray();
    void showSettings();
    void showLogRow();

    /// A field bound to one setting both ways; the setting must outlive the window.
    QLineEdit *textField(const QString &name, QString &setting);
    QSpinBox *integerField(const QString &name, int &setting);
    QPushButton *button(const QString &name, const QString &caption, void (MainWindow::*handler)());

    Dialogs &m_dialogs;
    const QString m_configPath;

    Core m_core;
    Settings &m_settings{m_core.settings};
    std::unique_ptr<LogBook> m_logBook;
    LogModel *m_logModel{nullptr};

    QTimer m_logRefreshTimer;
    TrayIcon *m_tray{nullptr};
    QString m_balloonText;
    std::function<void()> m_disparar;
    std::vector<std::function<void()>> m_showers; ///< settings -> field, one per bound field

    QProgressBar *m_progress{nullptr};
    QTabWidget *m_pages{nullptr};
    QWidget *m_ecommerceTab{nullptr};
    QLabel *m_lbtabela{nullptr};
    QLabel *m_summary{nullptr};
    QTableView *m_logGrid{nullptr};
    QLabel *m_logText{nullptr};
    QCheckBox *m_monitor{nullptr};
    QRadioButton *m_openCart{nullptr};
    QRadioButton *m_wordPress{nullptr};
};

} // namespace vitrana
