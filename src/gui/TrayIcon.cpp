// The program's icon in the notification area: picture, hint, menu and the balloon of the run's messages.
// Talks to no server: the window only.
#include "gui/TrayIcon.h"

#include <QMenu>
#include <QPainter>

namespace vitrana {

namespace {

const QString balloonTitle = QStringLiteral("KARVESTA INTEGRADOR");
const QString hint = QStringLiteral("O vitrana APP está trabalhando....");
constexpr int balloonTimeoutMs = 500;

QIcon trayPicture()
{
    // Drawn at run time, so the program needs no image files beside it.
    QPixmap pixmap{32, 32};
    pixmap.fill(Qt::transparent);
    QPainter painter{&pixmap};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor{0x1f, 0x6f, 0xb2});
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return QIcon{pixmap};
}

} // namespace

TrayIcon::TrayIcon(QWidget *window)
    : QSystemTrayIcon{trayPicture(), window}
{
    setObjectName(QStringLiteral("TrayIcon1"));
    setToolTip(hint);
    auto *menu = new QMenu{window};
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *open = menu->addAction(QStringLiteral("Visualizar sistema"));
    open->setObjectName(QStringLiteral("pmnuiOpen"));
    connect(open, &QAction::triggered, this, &TrayIcon::openRequested);
    QAction *exit = menu->addAction(QStringLiteral("Fechar sistema"));
    exit->setObjectName(QStringLiteral("pmnuiExit"));
    connect(exit, &QAction::triggered, this, &TrayIcon::exitRequested);
    setContextMenu(menu);
    connect(this, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openRequested();
    });
}

void TrayIcon::showSummary(const QString &line)
{
    setToolTip(hint + u'\n' + line);
}

bool TrayIcon::showBalloon(const QString &message)
{
    if (!isVisible() || !QSystemTrayIcon::supportsMessages())
        return false;
    showMessage(balloonTitle, message, QSystemTrayIcon::Information, balloonTimeoutMs);
    return true;
}

} // namespace vitrana
