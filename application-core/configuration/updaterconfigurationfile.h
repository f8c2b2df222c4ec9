#pragma once

#include "configuration/iupdaterconfigurationfile.h"

#include <QMutex>

/// The catalogue of normal mode: the program folder's "updater.xml", or the replacement that an update
/// delivered into "Bases" once the newer-catalogue switch has set it.
///
/// Thread use: the switch sets the replacement from the update engine's thread while the windows read
/// the catalogue, so the replacement path is only reached under a lock.
class UpdaterConfigurationFile : public IUpdaterConfigurationFile {
    Q_OBJECT
public:
    Q_INVOKABLE explicit UpdaterConfigurationFile(QString fileName);

    /// Reads the replacement when one is set, else the own file.
    ConfigurationData read() override;
    QList<PageRecord> pages() override;
    /// False when the file cannot be opened or does not parse.
    bool validate(QString path) override;
    void setReplacementPath(QString path) override;
    bool clearReplacementPath() override;

private:
    QString currentPath();

    const QString m_fileName;
    QMutex m_lock;
    QString m_replacementPath; ///< empty while the own file is read
};
