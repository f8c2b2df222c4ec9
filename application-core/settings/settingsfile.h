#pragma once

#include <QString>

class IConfigurationFileManager;
class IDefaultSettings;
class IUpdaterConfigurationModel;
namespace oru {
struct IServiceLocator;
}

/// Loads every group of the model from fileName with the manager's loadGroup, in the order
/// ComponentSettings, ShedulerSettings, AdditionalSettings, ReportSettings, ConnectionSettings,
/// DirectoriesSettings, UpdatesSourceSettings, DownloadingSettings, SdkSettings, AgreementSettings (the
/// factory defaults fill missing keys, except for ComponentSettings, DownloadingSettings and
/// AgreementSettings, which have none), then always SensitiveConnectionSettings from the protected file.
/// Returns the result of loadProtectedGroup. Throws ArgumentException "manager", "model" or "defaults".
bool loadSettingsFile(IConfigurationFileManager* manager, IUpdaterConfigurationModel* model,
                      const QString& fileName, const IDefaultSettings* defaults,
                      oru::IServiceLocator* locator);

/// Saves the same groups in the same order into fileName, then, only with a locator,
/// SensitiveConnectionSettings into the protected file. Returns the result of saveProtectedGroup (true
/// without a locator). Throws ArgumentException "manager" or "model".
bool saveSettingsFile(IConfigurationFileManager* manager, IUpdaterConfigurationModel* model,
                      const QString& fileName, oru::IServiceLocator* locator);
