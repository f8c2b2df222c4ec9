#include "consolecomposition.h"

#include "optionvisitors.h"
#include "updaterconsolepresenter.h"

#include "composition/corecomposition.h"
#include "configuration/iupdaterconfigurationloader.h"
#include "configuration/ixmlparser.h"
#include "configuration/updaterconfigurationloader.h"
#include "configuration/xmlparser.h"
#include "qplimbcontainer.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/componentsettings.h"
#include "settings/configurationfilemanager.h"
#include "settings/connectionsettings.h"
#include "settings/defaultsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "settings/updatessourcesettings.h"
#include "updateobjects/iupdateobjectmanager.h"
#include "updateobjects/updateobjectmanager.h"

#include <memory>

void composeConsoleApplication(QPlimbContainer& container, const BridgeRegistrations& bridge) {
    container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
    container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
        Lifestyle(LifestyleSingleton));
    container.registerType<IXmlParser, XmlParser>();
    container.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
    registerReportsAndCatalogue(container);

    container.registerType<IUpdateObjectManager, UpdateObjectManager>();
    bridge.registerUpdateProcessor(container);
    container.registerType<IConfigurationFileManager, ConfigurationFileManager>();
    container.registerType<AdditionalSettings>();
    container.registerType<ComponentSettings>();
    container.registerType<DirectoriesSettings>();
    container.registerType<ConnectionSettings>();
    container.registerType<SensitiveConnectionSettings>();
    container.registerType<ShedulerSettings>();
    container.registerType<UpdatesSourceSettings>();
    container.registerType<ReportSettings>();
    container.registerType<DownloadingSettings>();
    container.registerType<AgreementSettings>();
    registerOwnedInstance<IDefaultSettings>(container, std::make_unique<DefaultSettings>(), QString());
    bridge.registerAgreementsProcessor(container);
}

void registerConsoleTypes(QPlimbContainer& container) {
    container.registerType<UpdaterConsolePresenter>(Lifestyle(LifestyleSingleton));
    container.registerType<PerformUpdateVisitor>();
    container.registerType<ConfigurationFileNameVisitor>();
    container.registerType<TraceFileVisitor>();
    container.registerType<DumpVisitor>();
    container.registerType<SilentVisitor>();
    container.registerType<ReportFileVisitor>();
}
