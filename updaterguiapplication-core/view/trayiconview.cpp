/*
 * Cuts the animation frames out of one image strip at construction, then switches a system tray
 * icon between hidden, static and animated. The flags shown and animated hold the state: the mode
 * methods set them, and the timer slot and showMessage() read them. Clicks on the icon and on the
 * menu item leave as signals, so the owner decides what they do.
 */
#include "view/trayiconview.h"

#include "shared/connectioncheck.h"
#include "shared/editionicon.h"

#include "common/argumentexception.h"
#include "localization/ilocalizationmanager.h"

#include <QAction>
#include <QPixmap>

namespace {

const char stripPath[] = ":/Icons/UPD_Images/ani_update_16.png";
const int balloonMilliseconds = 20000;
const int tickMilliseconds = 100;

} // namespace

TrayIconView::TrayIconView(ILocalizationManager* localizationManager) {
    if (!localizationManager)
        throw ArgumentException("localizationManager");

    // The frames lie side by side in the strip: frame i starts at x = 16 * i, so frame 7 covers x
    // 112 to 127.
    const QPixmap strip(QString::fromLatin1(stripPath));
    for (int i = 0; i < frameCount; ++i)
        frames.append(QIcon(strip.copy(frameSize * i, 0, frameSize, frameSize)));
    staticIcon = editionIcon();

    // The menu is the action's parent and deletes it; addAction() alone would not take ownership.
    auto* showAction = new QAction(
        localizationManager->translate(QStringLiteral("Show updater"), QStringLiteral("TrayMenu")), &menu);

    // String-based connections are resolved only at run time, so a mistyped signature shows up
    // here, before the timer starts.
    ConnectionCheck check;
    check << connect(&timer, SIGNAL(timeout()), this, SLOT(animateTrayIcon()));
    check << connect(&trayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
                     SLOT(trayIconActivated(QSystemTrayIcon::ActivationReason)));
    check << connect(showAction, SIGNAL(triggered()), this, SIGNAL(clicked()));
    check.requireAll("Signals initialization failed");

    menu.addAction(showAction);
    trayIcon.setContextMenu(&menu);
    trayIcon.hide();
    timer.setSingleShot(false);
    timer.setInterval(tickMilliseconds);
    timer.start();
}

TrayIconView::~TrayIconView() {
    timer.stop();
}

void TrayIconView::toConfigurationMode() {
    animated = false;
    trayIcon.setIcon(staticIcon);
    trayIcon.show();
    shown = true;
}

// Sets no picture itself: the next timer tick, at most about 100 ms later, brings the next frame.
void TrayIconView::toDownloadingMode() {
    animated = true;
    trayIcon.show();
    shown = true;
}

void TrayIconView::hide() {
    animated = false;
    trayIcon.hide();
    shown = false;
}

bool TrayIconView::isShown() {
    return shown;
}

bool TrayIconView::isAnimated() {
    return animated;
}

void TrayIconView::showMessage(QString title, QString message) {
    if (shown)
        showBalloon(title, message, QSystemTrayIcon::Information, balloonMilliseconds);
}

void TrayIconView::showBalloon(const QString& title, const QString& message,
                               QSystemTrayIcon::MessageIcon icon, int milliseconds) {
    trayIcon.showMessage(title, message, icon, milliseconds);
}

void TrayIconView::animateTrayIcon() {
    if (!trayIcon.isVisible() || !animated)
        return;
    // The index wraps before it is used: after 7 it becomes 8 and then 0, so at() stays in range.
    // A full round takes 8 * 100 = 800 ms.
    if (++frameIndex == frameCount)
        frameIndex = 0;
    trayIcon.setIcon(frames.at(frameIndex));
}

void TrayIconView::trayIconActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        emit clicked();
        break;
    case QSystemTrayIcon::DoubleClick:
        emit doubleClicked();
        break;
    case QSystemTrayIcon::Context:
        emit rightClicked();
        break;
    default:
        break;
    }
}
