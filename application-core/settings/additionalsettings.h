#pragma once

#include "settings/bindablebool.h"
#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// Tracing, tray icon and other program behaviour, the last result and the configuration version.
/// It declares no invokable constructor.
/// The property name is the key; the Qt properties are listed in this order.
class AdditionalSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableBool* CreateCrashDumpFile READ CreateCrashDumpFile WRITE setCreateCrashDumpFile)
    Q_PROPERTY(BindableBool* TurnTrace READ TurnTrace WRITE setTurnTrace)
    Q_PROPERTY(BindableBool* AddIconToTray READ AddIconToTray WRITE setAddIconToTray)
    Q_PROPERTY(BindableBool* MinimizeProgramUponTermination READ MinimizeProgramUponTermination WRITE
                   setMinimizeProgramUponTermination)
    Q_PROPERTY(BindableBool* AnimateIcon READ AnimateIcon WRITE setAnimateIcon)
    Q_PROPERTY(BindableString* ReturnCodeDesc READ ReturnCodeDesc)
    Q_PROPERTY(BindableString* ConfigVersion READ ConfigVersion)

public:
    AdditionalSettings();

    /// Crash-dump flag.
    BindableBool* CreateCrashDumpFile() { return &m_createCrashDumpFile; }
    const BindableBool* CreateCrashDumpFile() const { return &m_createCrashDumpFile; }
    void setCreateCrashDumpFile(BindableBool* value);

    /// Tracing switched on.
    BindableBool* TurnTrace() { return &m_turnTrace; }
    const BindableBool* TurnTrace() const { return &m_turnTrace; }
    void setTurnTrace(BindableBool* value);

    /// Show the tray icon.
    BindableBool* AddIconToTray() { return &m_addIconToTray; }
    const BindableBool* AddIconToTray() const { return &m_addIconToTray; }
    void setAddIconToTray(BindableBool* value);

    /// Minimise the program instead of ending it.
    BindableBool* MinimizeProgramUponTermination() { return &m_minimizeProgramUponTermination; }
    const BindableBool* MinimizeProgramUponTermination() const { return &m_minimizeProgramUponTermination; }
    void setMinimizeProgramUponTermination(BindableBool* value);

    /// Animate the tray icon while an update runs.
    BindableBool* AnimateIcon() { return &m_animateIcon; }
    const BindableBool* AnimateIcon() const { return &m_animateIcon; }
    void setAnimateIcon(BindableBool* value);

    /// Localization key of the last update's result, shown again at the next start.
    BindableString* ReturnCodeDesc() { return &m_returnCodeDesc; }
    const BindableString* ReturnCodeDesc() const { return &m_returnCodeDesc; }

    /// Configuration version as a dotted version text; read by DirectoriesSettings.
    BindableString* ConfigVersion() { return &m_configVersion; }
    const BindableString* ConfigVersion() const { return &m_configVersion; }

private:
    BindableBool m_createCrashDumpFile;
    BindableBool m_turnTrace;
    BindableBool m_addIconToTray;
    BindableBool m_minimizeProgramUponTermination;
    BindableBool m_animateIcon;
    BindableString m_returnCodeDesc;
    BindableString m_configVersion;
};

Q_DECLARE_METATYPE(const AdditionalSettings*)
