#include "consolecomposition.h"

#include "optionvisitors.h"
#include "updaterconsolepresenter.h"

#include "common/applicationpaths.h"
#include "configuration/fixedupdaterconfigurationfile.h"
#include "configuration/iupdatableconfigmanager.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "configuration/iupdaterconfigurationloader.h"
#include "configuration/ixmlparser.h"
#include "configuration/updatableconfigmanager.h"
#include "configuration/updaterconfigurationfile.h"
#include "configuration/updaterconfigurationloader.h"
#include "configuration/xmlparser.h"
#include "localization/fixedlocalizationmanager.h"
#include "localization/ilocalizationmanager.h"
#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/filelogger.h"
#include "reports/ifilelogger.h"
#include "reports/ireportsmanager.h"
#include "reports/reportsmanager.h"
#include "reports/rotatorfileloger.h"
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

namespace {

const QString anyTag = QStringLiteral("*");

// The container owns the object once registered; a failed registration deletes it.
template <class Interface, class Implementation>
void registerOwned(QPlimbContainer& container, std::unique_ptr<Implementation> object, const QString& tag) {
    container.registerInstance<Interface, Implementation>(object.get(), tag);
    object.release();
}

void registerReports(QPlimbContainer& container) {
    registerOwned<IFileLogger>(container, std::make_unique<FileLogger>(), QStringLiteral("TraceLog"));
    registerOwned<IFileLogger>(container, std::make_unique<RotatorFileLoger>(), QStringLiteral("ReportLog"));
    QPlimbPointer<IUpdaterConfigurationModel> model(&container, anyTag);
    IFileLogger* reportLog = container.resolve<IFileLogger>(QStringLiteral("ReportLog"));
    IFileLogger* traceLog = container.resolve<IFileLogger>(QStringLiteral("TraceLog"));
    registerOwned<IReportsManager>(
        container, std::make_unique<ReportsManager>(model->reportSettings(), traceLog, reportLog), QString());
}

void registerCatalogue(QPlimbContainer& container) {
    const bool fixed = isFixedMode();
    const LocalizationManagerParameters parameters = localizationManagerParameters(fixed);
    registerConfigurationFiles(container, parameters, fixed);
    {
        QPlimbPointer<IUpdaterConfigurationFile> configurationFile(&container, anyTag);
        QPlimbPointer<ILocalizationManager> localizationManager(&container, anyTag);
        registerOwned<IUpdatableConfigManager>(
            container,
            std::make_unique<UpdatableConfigManager>(configurationFile.data(), localizationManager.data()),
            QString());
    }
    QPlimbPointer<IUpdatableConfigManager> configManager(&container, anyTag);
    const QString deliveredCatalogue = deliveredConfigurationFilePath();
    const QString deliveredTexts = parameters.deliveredProductsFilePath;
    if (configManager->check(deliveredCatalogue, deliveredTexts))
        configManager->apply(deliveredCatalogue, deliveredTexts);
}

} // namespace

void composeConsoleApplication(QPlimbContainer& container, const ConsoleBridgeRegistrations& bridge) {
    container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
    container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
        Lifestyle(LifestyleSingleton));
    container.registerType<IXmlParser, XmlParser>();
    container.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
    registerReports(container);
    registerCatalogue(container);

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
    registerOwned<IDefaultSettings>(container, std::make_unique<DefaultSettings>(), QString());
    bridge.registerAgreementsProcessor(container);
}

void registerConfigurationFiles(QPlimbContainer& container, LocalizationManagerParameters parameters,
                                bool fixed) {
    if (fixed) {
        registerOwned<IUpdaterConfigurationFile>(
            container, std::make_unique<FixedUpdaterConfigurationFile>(fixedConfigurationFilePath()),
            QString());
        registerOwned<ILocalizationManager>(container, std::make_unique<FixedLocalizationManager>(parameters),
                                            QString());
    } else {
        registerOwned<IUpdaterConfigurationFile>(
            container, std::make_unique<UpdaterConfigurationFile>(configurationFilePath()), QString());
        registerOwned<ILocalizationManager>(container, std::make_unique<LocalizationManager>(parameters),
                                            QString());
    }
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
