#pragma once

#include <QSystemTrayIcon>

namespace vitrana {

/// The program's icon in the notification area: its picture and hint, its menu ("Visualizar
/// sistema", "Fechar sistema") and the balloon the run's messages pop up in.
class TrayIcon : public QSystemTrayIcon
{
    Q_OBJECT

public:
    /// @param window owns the icon and its menu.
    explicit TrayIcon(QWidget *window);

    /// Pops the balloon up with @p message. False, showing nothing, when the icon is hidden or
    /// the desktop cannot show balloons.
    bool showBalloon(const QString &message);
    /// The hint tells what the last run did, below the program's own line.
    void showSummary(const QString &line);

Q_SIGNALS:
    /// "Visualizar sistema" or a double click: the window should come back.
    void openRequested();
    /// "Fechar sistema": the program should end.
    void exitRequested();
};

} // namespace vitrana
