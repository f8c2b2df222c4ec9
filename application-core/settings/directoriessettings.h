#pragma once

#include "settings/bindablebool.h"
#include "settings/bindablestring.h"
#include "settings/isettings.h"

class AdditionalSettings;

/// The destination and temporary folders.
/// The property name is the key; the Qt properties are listed in this order.
class DirectoriesSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableBool* MoveToCurrentFolder READ MoveToCurrentFolder WRITE setMoveToCurrentFolder)
    Q_PROPERTY(BindableBool* MoveToCustomFolder READ MoveToCustomFolder WRITE setMoveToCustomFolder)
    Q_PROPERTY(BindableString* UpdatesFolder READ UpdatesFolder WRITE setUpdatesFolder)
    Q_PROPERTY(BindableString* TempFolder READ TempFolder)
    Q_PROPERTY(BindableBool* ClearTempFolder READ ClearTempFolder WRITE setClearTempFolder)

public:
    /// Keeps additionalSettings (not owned) for reading ConfigVersion; throws ArgumentException
    /// "additionalSettings" when it is null.
    Q_INVOKABLE explicit DirectoriesSettings(AdditionalSettings* additionalSettings);

    /// Destination: the current folder.
    BindableBool* MoveToCurrentFolder() { return &m_moveToCurrentFolder; }
    const BindableBool* MoveToCurrentFolder() const { return &m_moveToCurrentFolder; }
    void setMoveToCurrentFolder(BindableBool* value);

    /// Destination: the custom folder UpdatesFolder.
    BindableBool* MoveToCustomFolder() { return &m_moveToCustomFolder; }
    const BindableBool* MoveToCustomFolder() const { return &m_moveToCustomFolder; }
    void setMoveToCustomFolder(BindableBool* value);

    /// The custom destination folder (read through the rule of UpdatesFolder()).
    /// Before configuration version 3.2 (ConfigVersion of the AdditionalSettings given to the constructor;
    /// an empty or non-numeric text counts as below) a non-empty folder that does not end with the native
    /// form of "/Updates" (or "\Updates", as a path written on Windows ends) gains that suffix once, stored
    /// through setUpdatesFolder (which notifies).
    BindableString* UpdatesFolder();
    const BindableString* UpdatesFolder() const;
    void setUpdatesFolder(BindableString* value);

    /// Folder for temporary files.
    BindableString* TempFolder() { return &m_tempFolder; }
    const BindableString* TempFolder() const { return &m_tempFolder; }

    /// Clear the temporary folder.
    BindableBool* ClearTempFolder() { return &m_clearTempFolder; }
    const BindableBool* ClearTempFolder() const { return &m_clearTempFolder; }
    void setClearTempFolder(BindableBool* value);

private:
    AdditionalSettings* m_additionalSettings;
    BindableBool m_moveToCurrentFolder;
    BindableBool m_moveToCustomFolder;
    BindableString m_updatesFolder;
    BindableString m_tempFolder;
    BindableBool m_clearTempFolder;
};

Q_DECLARE_METATYPE(const DirectoriesSettings*)
