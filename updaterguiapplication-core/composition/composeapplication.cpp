/*
 * Tells the container which class stands behind the interfaces, views and services of the windowed
 * program. runApplication calls it before it resolves anything, then takes the loader, the model
 * and the main presenter from these entries. Dialog views are registered by their own class,
 * because presenters such as AboutPresenter ask for the concrete view. Two processors come from
 * the bridge argument, so a caller can replace them alone.
 */
#include "composition/composeapplication.h"

#include "corecomposition.h"
#include "presenter/aboutpresenter.h"
#include "presenter/applicationspresenter.h"
#include "presenter/eulapresenter.h"
#include "presenter/iaboutpresenter.h"
#include "presenter/iapplicationspresenter.h"
#include "presenter/ieulapresenter.h"
#include "presenter/iorvpresenter.h"
#include "presenter/ireportpresenter.h"
#include "presenter/isettingspresenter.h"
#include "presenter/ishedulerpresenter.h"
#include "presenter/iupdaterapplicationpresenter.h"
#include "presenter/orvpresenter.h"
#include "presenter/reportpresenter.h"
#include "presenter/settingspresenter.h"
#include "presenter/shedulerpresenter.h"
#include "presenter/updaterapplicationpresenter.h"
#include "view/aboutview.h"
#include "view/applicationsview.h"
#include "view/eulaview.h"
#include "view/guibinding.h"
#include "view/itrayiconview.h"
#include "view/orvview.h"
#include "view/reportview.h"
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
#include "settings/configurationfilemanager.h"
#include "settings/defaultsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/updaterconfigurationmodel.h"
#include "updateobjects/iupdateobjectmanager.h"
#include "updateobjects/updateobjectmanager.h"

// This overload matches ComposeFunction, so it can be handed to runGui; it adds the program's own
// bridge.
void composeApplication(QPlimbContainer& container) {
    composeApplication(container, bridgeOwnRegistrations());
}

// No lifestyle is given, so each resolve makes a new presenter with a view of its own.
void registerAboutAndAgreementDialogs(QPlimbContainer& container) {
    container.registerType<AboutView>();
    container.registerType<IAboutPresenter, AboutPresenter>();
    container.registerType<EulaView>();
    container.registerType<IEulaPresenter, EulaPresenter>();
    container.registerType<OrvView>();
    container.registerType<IOrvPresenter, OrvPresenter>();
}

void composeApplication(QPlimbContainer& container, const BridgeRegistrations& bridge) {
    // Presenters such as ApplicationsPresenter take the container in their constructor and resolve
    // further objects from it, so it has to be resolvable itself.
    container.registerInstance<QPlimbContainer, QPlimbContainer>(&container,
                                                                 QString()); // never deletes itself

    registerSettingsGroups(container);
    // Has to be a singleton: runApplication loads the catalogue into the model it resolves, and
    // presenters that are given the model later must see the same data.
    container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
        Lifestyle(LifestyleSingleton));
    container.registerType<IXmlParser, XmlParser>();
    container.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
    container.registerType<IUpdateObjectManager, UpdateObjectManager>();
    container.registerType<ITrayIconView, TrayIconView>();
    container.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
    container.registerType<UpdaterView>(Tag(QStringLiteral("updaterView")));
    // runApplication resolves this with anyTag(), so it does not depend on the tag's text.
    container.registerType<IUpdaterApplicationPresenter, UpdaterApplicationPresenter>(
        Tag(QStringLiteral("updaterApplicationPresenter")));
    container.registerType<ShedulerView>(Tag(QStringLiteral("shedulerView")));
    container.registerType<IShedulerPresenter, ShedulerPresenter>();
    container.registerType<SettingsView>();
    container.registerType<ISettingsPresenter, SettingsPresenter>();
    container.registerType<ReportView>();
    container.registerType<IReportPresenter, ReportPresenter>();
    container.registerType<ApplicationsView>();
    container.registerType<IApplicationsPresenter, ApplicationsPresenter>();
    registerAboutAndAgreementDialogs(container);

    container.registerType<IUpdatesSheduler, UpdatesSheduler>(Lifestyle(LifestyleSingleton));
    // runApplication resolves an IUpdateProcessor after the main loop to shut it down, so a
    // replacement bridge has to register one too.
    bridge.registerUpdateProcessor(container);
    container.registerType<IConfigurationFileManager, ConfigurationFileManager>(
        Tag(QStringLiteral("configurationFileManager")), Lifestyle(LifestyleTransient));
    registerReportsAndCatalogue(container);
    // Built now, not at its first resolve: an exception from its constructor leaves this function
    // and reaches runApplication's error box.
    registerOwnedInstance<IDefaultSettings>(container, std::make_unique<DefaultSettings>(), QString());
    bridge.registerAgreementsProcessor(container);
}
