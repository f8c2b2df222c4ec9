#pragma once

#include "configuration/iupdatableconfigmanager.h"

class ILocalizationManager;
class IUpdaterConfigurationFile;

/// The newer-catalogue switch over the registered catalogue file and localization manager (neither
/// owned). The catalogue goes through the file's replacement path, the products texts through the
/// localization manager's user language file.
///
/// Decisions:
/// - apply() first checks the pair as check() does: a delivered catalogue that does not parse, or a
///   products table that cannot be opened, is not taken into use; apply() then fails like any other
///   failed switch (reset(), false, no newVersionLoaded()), so the program folder's files stay in use.
/// - reset() puts both files back, the catalogue and the products texts, and emits configVersionChanged()
///   once when either was switched.
///
/// The update engine calls check() and apply() from its own thread; the signals then reach receivers on
/// the application thread as queued deliveries.
class UpdatableConfigManager : public IUpdatableConfigManager {
    Q_OBJECT
public:
    /// Throws ArgumentException "configurationFile" or "localizationManager" for a null argument.
    Q_INVOKABLE UpdatableConfigManager(IUpdaterConfigurationFile* configurationFile,
                                       ILocalizationManager* localizationManager);

    bool check(QString configurationPath, QString localizationPath) override;
    bool apply(QString configurationPath, QString localizationPath) override;
    bool reset() override;

private:
    IUpdaterConfigurationFile* m_configurationFile;
    ILocalizationManager* m_localizationManager;
};
