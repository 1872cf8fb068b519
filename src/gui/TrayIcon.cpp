// The program's icon in the notification area: picture, hint, menu and the balloon of the run's messages.
// Talks to no server: the window only.
#include "gui/TrayIcon.h"

#include <QMenu>
#include <QPainter>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

const QString balloonTitle = u"KARVESTA INTEGRADOR"_s;
const QString hint = u"O vitrana APP está trabalhando...."_s;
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
    painter.drawText(pixmap.rect(), Qt::AlignCenter, u"V"_s);
    return QIcon{pixmap};
}

} // namespace

TrayIcon::TrayIcon(QWidget *window)
    : QSystemTrayIcon{trayPicture(), window}
{
    setObjectName(u"TrayIcon1"_s);
    setToolTip(hint);
    auto *menu = new QMenu{window};
    menu->setObjectName(u"PopupMenu1"_s);
    QAction *open = menu->addAction(u"Visualizar sistema"_s);
    open->setObjectName(u"pmnuiOpen"_s);
    connect(open, &QAction::triggered, this, &TrayIcon::openRequested);
    QAction *exit = menu->addAction(u"Fechar sistema"_s);
    exit->setObjectName(u"pmnuiExit"_s);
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
