/*
 * Switches the catalogue file and the localization manager to delivered files together, and back
 * again. apply() has check() test the pair, sets the paths, then signals the listeners. A refused
 * pair or an exception on the way leads to reset(), which takes both back.
 */
#include "configuration/updatableconfigmanager.h"

#include "common/argumentexception.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "localization/ilocalizationmanager.h"

#include <QDateTime>

UpdatableConfigManager::UpdatableConfigManager(IUpdaterConfigurationFile* configurationFile,
                                               ILocalizationManager* localizationManager)
    : m_configurationFile(configurationFile)
    , m_localizationManager(localizationManager) {
    if (!configurationFile)
        throw ArgumentException("configurationFile");
    if (!localizationManager)
        throw ArgumentException("localizationManager");
}

bool UpdatableConfigManager::check(QString configurationPath, QString localizationPath) {
    try {
        const bool catalogueValid =
            configurationPath.isEmpty() || m_configurationFile->validate(configurationPath);
        // An empty path counts as passed, so two empty paths give true.
        if (localizationPath.isEmpty())
            return catalogueValid;
        return catalogueValid && m_localizationManager->canOpen(localizationPath);
    } catch (...) {
        return false;
    }
}

bool UpdatableConfigManager::apply(QString configurationPath, QString localizationPath) {
    bool applied = false;
    try {
        if (check(configurationPath, localizationPath)) {
            if (!configurationPath.isEmpty())
                m_configurationFile->setReplacementPath(configurationPath);
            if (!localizationPath.isEmpty())
                m_localizationManager->setUserLanguageFile(localizationPath);
            // The date is the moment of the switch, not one read from the files. The signals
            // follow both setters, so a directly connected listener that reads again gets the new
            // files.
            emit newVersionLoaded(static_cast<uint>(QDateTime::currentDateTime().toSecsSinceEpoch()));
            emit configVersionChanged();
            applied = true;
        }
    } catch (...) {
        applied = false; // a listener may have thrown after the switch: undo it below
    }
    // This also runs when check() refused the pair, so a failed apply() gives up files that an
    // earlier apply() had switched to as well.
    if (!applied) {
        try {
            reset();
        } catch (...) {
            // The files are back already; only a listener of configVersionChanged() failed.
        }
    }
    return applied;
}

bool UpdatableConfigManager::reset() {
    // Both results are fetched before they are tested; joining the calls with || would skip the
    // second whenever the first returns true.
    const bool catalogueReset = m_configurationFile->clearReplacementPath();
    const bool textsReset = m_localizationManager->resetUserLanguageFile();
    if (!catalogueReset && !textsReset)
        return false;
    emit configVersionChanged();
    return true;
}
