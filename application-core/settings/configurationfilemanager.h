#pragma once

#include "settings/iconfigurationfilemanager.h"

/// The settings-file manager (registered under the tag "configurationFileManager"). Its only state is
/// the protected file's path, fixed at construction: QDir::homePath() + "/.trp/updater_s.ini". The
/// constructor creates the folder ".trp" with mode 0700 when it is missing, and takes the group and
/// other bits away from an existing one that the user owns.
class ConfigurationFileManager : public IConfigurationFileManager {
    Q_OBJECT
public:
    Q_INVOKABLE ConfigurationFileManager();

    void saveGroup(QObject* group, QString fileName) override;
    void loadGroup(QObject* group, QString fileName, const QObject* defaultGroup) override;
    QString settingsFilePath() override;
    bool saveProtectedGroup(oru::IServiceLocator* locator, QObject* group) override;
    bool loadProtectedGroup(oru::IServiceLocator* locator, QObject* group,
                            const QObject* defaultGroup) override;

    /// The protected file's path.
    QString protectedFilePath() const { return m_protectedFilePath; }

private:
    QString m_protectedFilePath;
};
