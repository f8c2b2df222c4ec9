#pragma once

#include "presenter/ipresenter.h"

#include <QList>
#include <QString>

/// The presenter of the settings dialog. Its implementation signals settingsChanged() after the
/// settings were applied and reportCleared() after the report file was emptied (connected by name).
class ISettingsPresenter : public IPresenter {
    Q_OBJECT
public:
    /// Binds the dialog's registered widgets to the group's values of the same names.
    virtual void bindSettings(QObject* settings) = 0;

public slots:
    virtual void languageChanged() = 0;
    virtual void setLanguagesList(QList<QString> languages) = 0;
    virtual void clearReport() = 0;
    virtual void setDefaultSettings() = 0;

protected:
    ISettingsPresenter() = default;
};
