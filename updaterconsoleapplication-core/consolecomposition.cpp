/*
 * Fills the dependency container with what a console run resolves from it. The general services
 * and the console's own presenter and visitors are registered by two separate functions, and the
 * first does not call the second. Classes that depend on the bridge come in through the callbacks
 * in BridgeRegistrations, so this code names no concrete update or agreements processor.
 */
#include "consolecomposition.h"

#include "optionvisitors.h"
#include "updaterconsolepresenter.h"

#include "configuration/iupdaterconfigurationloader.h"
#include "configuration/ixmlparser.h"
#include "configuration/updaterconfigurationloader.h"
#include "configuration/xmlparser.h"
#include "corecomposition.h"
#include "qplimbcontainer.h"
#include "settings/configurationfilemanager.h"
#include "settings/defaultsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "updateobjects/iupdateobjectmanager.h"
#include "updateobjects/updateobjectmanager.h"

#include <memory>

void composeConsoleApplication(QPlimbContainer& container, const BridgeRegistrations& bridge) {
    // The container is registered by address, so it has to stay in place for as long as anything
    // resolves it.
    container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
    // The model must be a singleton: start-up loads the catalogue into one resolved model and then
    // drops its pointer, and later resolves have to get that same filled model.
    container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
        Lifestyle(LifestyleSingleton));
    container.registerType<IXmlParser, XmlParser>();
    container.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
    registerReportsAndCatalogue(container);

    container.registerType<IUpdateObjectManager, UpdateObjectManager>();
    bridge.registerUpdateProcessor(container);
    container.registerType<IConfigurationFileManager, ConfigurationFileManager>();
    registerSettingsGroups(container);
    // Ownership of the defaults object moves to the container here.
    registerOwnedInstance<IDefaultSettings>(container, std::make_unique<DefaultSettings>(), QString());
    bridge.registerAgreementsProcessor(container);
}

void registerConsoleTypes(QPlimbContainer& container) {
    // One shared presenter keeps state such as the agreement answers across resolves; the visitors
    // below are registered without a lifestyle.
    container.registerType<UpdaterConsolePresenter>(Lifestyle(LifestyleSingleton));
    container.registerType<PerformUpdateVisitor>();
    container.registerType<ConfigurationFileNameVisitor>();
    container.registerType<TraceFileVisitor>();
    container.registerType<DumpVisitor>();
    container.registerType<SilentVisitor>();
    container.registerType<ReportFileVisitor>();
}
