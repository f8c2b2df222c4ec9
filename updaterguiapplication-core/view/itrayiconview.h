#pragma once

#include <QObject>
#include <QString>

/// The notification-area icon as the main presenter drives it. The implementation's signals
/// (clicked(), doubleClicked(), rightClicked()) are connected by name on the resolved object.
class ITrayIconView : public QObject {
    Q_OBJECT
public:
    ~ITrayIconView() override = default;

    /// The static icon, shown.
    virtual void toConfigurationMode() = 0;
    /// The animated icon, shown.
    virtual void toDownloadingMode() = 0;
    /// The icon hidden.
    virtual void hide() = 0;
    /// Whether the icon was last told to show itself.
    virtual bool isShown() = 0;
    /// Whether it was last told to show the animation.
    virtual bool isAnimated() = 0;
    /// A balloon message while the icon is shown; nothing otherwise.
    virtual void showMessage(QString title, QString message) = 0;

protected:
    ITrayIconView() = default;
};
