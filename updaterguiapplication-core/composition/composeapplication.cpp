#include "composition/composeapplication.h"

#include "composition/corecomposition.h"
#include "presenter/isettingspresenter.h"
#include "presenter/ishedulerpresenter.h"
#include "presenter/iupdaterapplicationpresenter.h"
#include "presenter/settingspresenter.h"
#include "presenter/shedulerpresenter.h"
#include "presenter/updaterapplicationpresenter.h"
#include "view/guibinding.h"
#include "view/itrayiconview.h"
#include "view/settingsview.h"
#include "view/shedulerview.h"
#include "view/trayiconview.h"
#include "view/updaterview.h"

#include "configuration/iupdaterconfigurationloader.h"
#include "configuration/ixmlparser.h"
#include "configuration/updaterconfigurationloader.h"
#include "configuration/xmlparser.h"
#include "qplimbcontainer.h"
#include "scheduler/iupdatessheduler.h"
#include "scheduler/updatessheduler.h"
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
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "settings/updatessourcesettings.h"
#include "updateobjects/iupdateobjectmanager.h"
#include "updateobjects/updateobjectmanager.h"

// Rows of the edition that are still to come, each in its place of the order: the report window's and
// four dialogs' views and presenters (after the settings presenter), the update processor (after the
// scheduler) and the agreements processor (last).
void composeApplication(QPlimbContainer& container) {
    container.registerInstance<QPlimbContainer, QPlimbContainer>(&container,
                                                                 QString()); // never deletes itself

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
    container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
        Lifestyle(LifestyleSingleton));
    container.registerType<IXmlParser, XmlParser>();
    container.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
    container.registerType<IUpdateObjectManager, UpdateObjectManager>();
    container.registerType<ITrayIconView, TrayIconView>();
    container.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
    container.registerType<UpdaterView>(Tag(QStringLiteral("updaterView")));
    container.registerType<IUpdaterApplicationPresenter, UpdaterApplicationPresenter>(
        Tag(QStringLiteral("updaterApplicationPresenter")));
    container.registerType<ShedulerView>(Tag(QStringLiteral("shedulerView")));
    container.registerType<IShedulerPresenter, ShedulerPresenter>();
    container.registerType<SettingsView>();
    container.registerType<ISettingsPresenter, SettingsPresenter>();

    container.registerType<IUpdatesSheduler, UpdatesSheduler>(Lifestyle(LifestyleSingleton));
    container.registerType<IConfigurationFileManager, ConfigurationFileManager>(
        Tag(QStringLiteral("configurationFileManager")), Lifestyle(LifestyleTransient));
    registerReportsAndCatalogue(container);
    registerOwnedInstance<IDefaultSettings>(container, std::make_unique<DefaultSettings>(), QString());
}
