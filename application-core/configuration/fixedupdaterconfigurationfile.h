#pragma once

#include "configuration/iupdaterconfigurationfile.h"

/// The catalogue of fixed mode, "updater_fixed.xml": always read from its own file, never switched to a
/// delivered one.
class FixedUpdaterConfigurationFile : public IUpdaterConfigurationFile {
    Q_OBJECT
public:
    Q_INVOKABLE explicit FixedUpdaterConfigurationFile(QString fileName);

    ConfigurationData read() override;
    QList<PageRecord> pages() override;
    /// Always true; reads nothing.
    bool validate(QString path) override;
    /// Does nothing.
    void setReplacementPath(QString path) override;
    /// Always false.
    bool clearReplacementPath() override;

private:
    const QString m_fileName;
};
