#pragma once

#include <QObject>
#include <QString>

namespace oru {
struct IServiceLocator;
}

/// Stores and loads settings groups in INI files (Qt's INI format, no codec): one section per group,
/// named by the group's class name, one key per property holding an observable value, named by the
/// property name (dynamic properties included, "objectName" never). Keys are case-sensitive. The files
/// are read and written by IniFile, never by QSettings: a save rewrites only the group's own keys and
/// keeps the rest of the file as it was; a file that exists but cannot be read is not written.
///
/// A stored value that cannot be read (one of Qt's binary forms other than the time and date-time the
/// settings themselves write, a list, a text that does not convert to the property's type, an integer
/// out of range) is traced with its key (qWarning) and then taken like a missing key.
///
/// The main settings file is written with the process's umask and never made wider. The proxy
/// credentials go protected into the protected file "updater_s.ini" in the folder ".trp" under the
/// home folder (file 0600, folder 0700), each as the Base64 text of its protected bytes.
class IConfigurationFileManager : public QObject {
    Q_OBJECT
public:
    /// Writes every observable value of the group under the group's section of fileName.
    virtual void saveGroup(QObject* group, QString fileName) = 0;
    /// Sets every observable value of the group from fileName; a key the file lacks takes the value of
    /// the same property of defaultGroup (may be null), else the value stays as it is.
    virtual void loadGroup(QObject* group, QString fileName, const QObject* defaultGroup) = 0;
    /// The canonical path of "updater.ini" in the program folder, fixed at the first call of the process
    /// (empty for the whole run when the file did not exist then).
    virtual QString settingsFilePath() = 0;
    /// Writes the group's text values protected into the protected file. A stored value is replaced only
    /// by a value that was protected successfully, or by an empty value when the stored one can still be
    /// unprotected; otherwise it is kept. False when a value was kept for that reason.
    virtual bool saveProtectedGroup(oru::IServiceLocator* locator, QObject* group) = 0;
    /// Sets the group's text values from the protected file; a key the file lacks takes the default
    /// group's value as in loadGroup. A stored value that does not unprotect (or that needs the locator
    /// when there is none) leaves the value as it is; false when that happened.
    virtual bool loadProtectedGroup(oru::IServiceLocator* locator, QObject* group,
                                    const QObject* defaultGroup) = 0;

protected:
    IConfigurationFileManager() = default;
};
