#pragma once

#include <QObject>

class ShedulerSettings;
class ConnectionSettings;
class SensitiveConnectionSettings;
class AdditionalSettings;
class DirectoriesSettings;
class ReportSettings;
class SdkSettings;
class UpdatesSourceSettings;
class ComponentSettings;

/// The factory defaults: a read-only set of settings groups holding the factory values, the fallback for
/// keys that a settings file lacks. Each getter returns the member group (never null, not owned by the
/// caller). There is no default DownloadingSettings or AgreementSettings group.
class IDefaultSettings : public QObject {
    Q_OBJECT
public:
    /// Writes the factory values into the groups (each one notifies).
    virtual void initialize() = 0;
    virtual const ShedulerSettings* defaultShedulerSettings() const = 0;
    virtual const ConnectionSettings* defaultConnectionSettings() const = 0;
    virtual const SensitiveConnectionSettings* defaultSensitiveConnectionSettings() const = 0;
    virtual const AdditionalSettings* defaultAdditionalSettings() const = 0;
    virtual const DirectoriesSettings* defaultDirectoriesSettings() const = 0;
    virtual const ReportSettings* defaultReportSettings() const = 0;
    virtual const SdkSettings* defaultSdkSettings() const = 0;
    virtual const UpdatesSourceSettings* defaultUpdatesSourceSettings() const = 0;
    virtual const ComponentSettings* defaultComponentSettings() const = 0;

protected:
    IDefaultSettings() = default;
};
