/*
 * Copies the catalogue into the settings model by walking its pages, groups and elements, then its
 * fidgeties. Each element ends up both in the model's element map and as an entry of
 * ComponentSettings.
 */
#include "configuration/updaterconfigurationloader.h"

#include "common/argumentexception.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "settings/componentsettings.h"
#include "settings/iupdaterconfigurationmodel.h"

#include <QSharedPointer>
#include <QVariant>

UpdaterConfigurationLoader::UpdaterConfigurationLoader(IUpdaterConfigurationFile* configFile)
    : m_configFile(configFile) {
    if (!configFile)
        throw ArgumentException("configFile");
}

void UpdaterConfigurationLoader::load(IUpdaterConfigurationModel* model) {
    if (!model)
        throw ArgumentException("model");
    // Reading comes before the first insertion, so a malformed catalogue throws while its data has
    // not yet touched the model.
    const ConfigurationData data = m_configFile->read();
    ComponentSettings* components = model->componentSettings();
    for (const PageRecord& page : data.pages) {
        for (const GroupRecord& group : page.groups) {
            for (const ElementRecord& element : group.elements) {
                model->insertComponent(element.name, element);
                // The entry lives on the heap, so its address stays the same while the list grows.
                // The property set below holds a raw pointer to its flag and may be followed only
                // while something still owns the entry.
                auto entry = QSharedPointer<ComponentEntry>::create();
                entry->name = element.name;
                entry->group = group.name;
                entry->page = page.name;
                components->components().append(entry);
                // Whoever looks the property up must convert the name to Latin-1 in the same way.
                components->setProperty(element.name.toLatin1().constData(),
                                        QVariant::fromValue(&entry->selected));
            }
        }
    }
    for (const FidgetyItem& item : data.fidgeties)
        model->fidgetyMap().insert(item.tree, item.component);
}
