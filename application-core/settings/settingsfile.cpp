/*
 * Moves the settings groups of a model between memory and files through a configuration file
 * manager. Loading and saving both iterate the list built by mainGroups, so a group added there
 * takes part in both. The sensitive group is kept out of that list and handled last by the
 * protected calls, and the returned bool speaks for that step alone. Arguments are checked before
 * any group is touched.
 */
#include "settings/settingsfile.h"

#include "common/argumentexception.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sdksettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updatessourcesettings.h"

#include <utility>
#include <vector>

namespace {

// The groups of the main file in their order, each with its factory group (null: none).
std::vector<std::pair<QObject*, const QObject*>> mainGroups(IUpdaterConfigurationModel* model,
                                                            const IDefaultSettings* defaults) {
    // Calls the given accessor on defaults, or yields null when there are none, which lets saving
    // build the same list without factory groups.
    const auto factory = [defaults](auto getter) -> const QObject* {
        return defaults ? (defaults->*getter)() : nullptr;
    };
    // The pairs hold plain pointers owned by the model and the defaults, so the list must not
    // outlive either.
    return {
        {model->componentSettings(), nullptr},
        {model->shedulerSettings(), factory(&IDefaultSettings::defaultShedulerSettings)},
        {model->additionalSettings(), factory(&IDefaultSettings::defaultAdditionalSettings)},
        {model->reportSettings(), factory(&IDefaultSettings::defaultReportSettings)},
        {model->connectionSettings(), factory(&IDefaultSettings::defaultConnectionSettings)},
        {model->directoriesSettings(), factory(&IDefaultSettings::defaultDirectoriesSettings)},
        {model->updatesSourceSettings(), factory(&IDefaultSettings::defaultUpdatesSourceSettings)},
        {model->downloadingSettings(), nullptr},
        {model->sdkSettings(), factory(&IDefaultSettings::defaultSdkSettings)},
        {model->agreementSettings(), nullptr},
    };
}

void checkArguments(IConfigurationFileManager* manager, IUpdaterConfigurationModel* model) {
    if (!manager)
        throw ArgumentException("manager");
    if (!model)
        throw ArgumentException("model");
}

} // namespace

bool loadSettingsFile(IConfigurationFileManager* manager, IUpdaterConfigurationModel* model,
                      const QString& fileName, const IDefaultSettings* defaults,
                      oru::IServiceLocator* locator) {
    checkArguments(manager, model);
    // Checked here and not in checkArguments, because saving shares that check and has no
    // defaults.
    if (!defaults)
        throw ArgumentException("defaults");
    for (const auto& [group, factory] : mainGroups(model, defaults))
        manager->loadGroup(group, fileName, factory);
    // A null locator is passed on to the manager here, whereas saving skips the protected step
    // without one.
    return manager->loadProtectedGroup(locator, model->sensitiveConnectionSettings(),
                                       defaults->defaultSensitiveConnectionSettings());
}

bool saveSettingsFile(IConfigurationFileManager* manager, IUpdaterConfigurationModel* model,
                      const QString& fileName, oru::IServiceLocator* locator) {
    checkArguments(manager, model);
    // Only the group of each pair is used when saving, so null is enough for the defaults.
    for (const auto& entry : mainGroups(model, nullptr))
        manager->saveGroup(entry.first, fileName);
    // Stands after the loop, so the main groups are written even when the protected step is left
    // out.
    if (!locator)
        return true;
    return manager->saveProtectedGroup(locator, model->sensitiveConnectionSettings());
}
