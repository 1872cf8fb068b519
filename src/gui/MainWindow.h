#pragma once

#include "app/Core.h"
#include "gui/SettingsPages.h"
#include "sync/run/OrderStartQuestion.h"
#include "sync/run/RunView.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace vitrana {

class Clock;
class Dialogs;
class HistoryTab;
class LogBook;
class LogPanel;
class RunStatusStrip;
class TrayIcon;

/// The main window: the setting pages (whose fields are the live settings), the command buttons,
/// the log panel, the run-status strip, the status label and the tray icon. It makes the core with
/// itself as the view, binds widgets to it and does nothing else; every behaviour lives in the core.
class MainWindow : public QMainWindow, public RunView
{
    Q_OBJECT

public:
    /// @param clock and @p dialogs must outlive the window.
    MainWindow(Clock &clock, Dialogs &dialogs, QString configPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// Reads the settings file into the fields, sets up both links and starts the timer
    /// (or, for a value that fails its conversion, reports it and opens on the connections tab).
    void start();

    /// What "disparar" calls (the REST module); set by whoever made the module.
    void setDisparar(std::function<void()> action) { m_disparar = std::move(action); }
    /// Extra widgets (the REST grids) placed on the "e-comerce" tab by their owner.
    QWidget *ecommerceTab() const;

    // RunView
    void showStatus(const QString &message, const QString &label, bool showBalloon) override;
    void setLabel(const QString &label) override;
    void setProgress(int position, int maximum) override;
    void processPendingEvents() override;
    void setRunActive(bool active) override;
    void showSummary(const RunSummary &summary) override;
    void showError(const QString &message) override;
    void showAlert(const QString &message) override;
    void askOrderStart(const OrderStartQuestion &question) override;

    /// An error that escaped an event handler: shown like a run's error and written to the log.
    void reportUnexpected(const QString &text);

    // What the buttons, timers and tray menu do.
    void closeWindow();           ///< "Fechar"
    void saveSettings();          ///< "Salvar configurações"
    void testLink(LinkSide side); ///< "Teste" of the shop or the ERP connection
    void synchronize();           ///< "Sincronizar" and the sync timer
    void minimize();              ///< "Minimizar"
    void disparar();              ///< "disparar"
    void stopTimer();             ///< "Parar timer"
    void openFromTray();          ///< the tray menu's "Abrir" and a double click on the icon
    void exitFromTray();          ///< the tray menu's "Sair"

    Core &core() { return m_core; }
    /// The activity log with its buttons ("Atualiza log", "Apagar log") and refresh timer.
    LogPanel *logPanel() const { return m_logPanel; }
    TrayIcon *trayIcon() const { return m_tray; }
    HistoryTab *historyTab() const { return m_history; }
    /// The balloon text as last set (shown or not).
    QString balloonText() const { return m_balloonText; }

Q_SIGNALS:
    /// The window was closed ("Fechar", Esc or the title bar): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildOverview();
    void buildButtons(QWidget *row);
    void buildTray();
    QPushButton *button(const QString &name, const QString &caption, void (MainWindow::*action)());
    /// Asks where the order import starts; an answer goes into the settings file (that one key)
    /// and the live settings, and the run starts again. Cancelled: nothing written, nothing run.
    void answerOrderStart(const OrderStartQuestion &question);

    Dialogs &m_dialogs;
    const QString m_configPath;

    Core m_core;
    Settings &m_settings{m_core.settings};
    std::unique_ptr<LogBook> m_logBook;

    TrayIcon *m_tray{nullptr};
    QString m_balloonText;
    std::function<void()> m_disparar;
    /// The question of a run refused for an empty PEDIDOS_DESDE, asked once the run has returned.
    std::optional<OrderStartQuestion> m_orderStartQuestion;
    /// The question is open: the timer's ticks start nothing meanwhile.
    bool m_askingOrderStart{false};

    RunStatusStrip *m_runStatus{nullptr};
    SettingsPages *m_pages{nullptr};
    LogPanel *m_logPanel{nullptr};
    HistoryTab *m_history{nullptr};
    QLabel *m_lbtabela{nullptr};
    /// Disabled during a run: the connection tests and the log buttons use the ERP link, and
    /// "disparar" the shop.
    QList<QPushButton *> m_linkButtons;
};

} // namespace vitrana
