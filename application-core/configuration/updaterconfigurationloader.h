#pragma once

#include "configuration/iupdaterconfigurationloader.h"

class IUpdaterConfigurationFile;

/// Loads the catalogue of the registered catalogue file into the model: for every element, in catalogue
/// order, the element map entry of its name, a ComponentEntry (element, group and page names, a false
/// flag) appended to ComponentSettings, and the dynamic property of its name on ComponentSettings pointing
/// to that flag (a later element of the same name takes the map entry and the property over); then the
/// fidgety map entry of every fidgety's tree (a later one of the same tree wins).
class UpdaterConfigurationLoader : public IUpdaterConfigurationLoader {
    Q_OBJECT
public:
    /// Keeps configFile (not owned). Throws ArgumentException "configFile" for a null one.
    Q_INVOKABLE explicit UpdaterConfigurationLoader(IUpdaterConfigurationFile* configFile);

    void load(IUpdaterConfigurationModel* model) override;

private:
    IUpdaterConfigurationFile* m_configFile;
};
