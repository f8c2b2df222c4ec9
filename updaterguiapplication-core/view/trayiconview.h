#pragma once

#include "view/itrayiconview.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVector>

class ILocalizationManager;

/// The tray icon: a static icon while idle, an animation of eight frames while an update runs, balloon
/// messages while shown, and a context menu whose one item ("Show updater", translated once at
/// construction) emits clicked(), as a click on the icon does.
///
/// States: hidden (after construction and hide()), static (toConfigurationMode()) and animated
/// (toDownloadingMode()). A 100 ms timer runs for the view's whole life; a tick shows the next frame
/// only while the icon is visible and animated. The frame index is never reset, so an animation goes on
/// from the frame after the last one shown (frame 1 first).
///
/// Where the desktop has no notification area (the offscreen platform among them) Qt keeps the icon's
/// state without drawing it; nothing else changes. GUI thread only.
class TrayIconView : public ITrayIconView {
    Q_OBJECT
public:
    /// The manager is used for the menu text only and not kept. Throws ArgumentException
    /// "localizationManager" for a null manager and RuntimeInitializationException "Signals
    /// initialization failed" when one of the three connections fails.
    Q_INVOKABLE explicit TrayIconView(ILocalizationManager* localizationManager);
    /// Stops the timer first.
    ~TrayIconView() override;

    void toConfigurationMode() override;
    void toDownloadingMode() override;
    void hide() override;
    bool isShown() override;
    bool isAnimated() override;
    /// A balloon with the information icon for 20000 ms, only while shown.
    void showMessage(QString title, QString message) override;

signals:
    void clicked();
    void doubleClicked();
    void rightClicked();

protected slots:
    void animateTrayIcon();
    /// Trigger emits clicked(), DoubleClick doubleClicked(), Context rightClicked(); other reasons
    /// nothing.
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    /// Shows the balloon through the system tray icon.
    virtual void showBalloon(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                             int milliseconds);

    static constexpr int frameCount = 8;
    static constexpr int frameSize = 16;

    int frameIndex = 0;
    QVector<QIcon> frames;
    QIcon staticIcon;
    QSystemTrayIcon trayIcon;
    QMenu menu;
    QTimer timer;
    bool shown = false;
    bool animated = false;
};
