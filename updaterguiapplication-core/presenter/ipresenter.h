#pragma once

#include <QObject>

/// The base of every presenter of the windowed edition. Presenters are built by the container and own
/// their views' wiring; run() shows the presenter's window.
class IPresenter : public QObject {
    Q_OBJECT
public:
    ~IPresenter() override = default;

public slots:
    /// Shows the presenter's window (a dialog presenter runs its dialog modally).
    virtual void run() = 0;

protected:
    IPresenter() = default;
};
