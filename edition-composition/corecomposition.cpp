/*
 * Fills a container with the objects both editions share, then puts a delivered catalogue into use
 * if it passes its check. Each object goes in through registerOwnedInstance, and later steps
 * resolve what earlier ones registered, so the order of calls matters. The settings model is
 * resolved but not registered here, so the caller has to register it before
 * registerReportsAndCatalogue. One fixed-mode flag decides both the parameters and the classes
 * that read the files.
 */
#include "corecomposition.h"

#include "anytag.h"
#include "common/applicationpaths.h"
#include "configuration/fixedupdaterconfigurationfile.h"
#include "configuration/iupdatableconfigmanager.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "configuration/updatableconfigmanager.h"
#include "configuration/updaterconfigurationfile.h"
#include "localization/fixedlocalizationmanager.h"
#include "localization/ilocalizationmanager.h"
#include "localization/localizationmanager.h"
#include "qplimbpointer.h"
#include "reports/filelogger.h"
#include "reports/ifilelogger.h"
#include "reports/ireportsmanager.h"
#include "reports/reportsmanager.h"
#include "reports/rotatorfileloger.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updatessourcesettings.h"

// Only types are registered here; a group is built when something resolves it.
void registerSettingsGroups(QPlimbContainer& container) {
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
}

// The flag must be the one the parameters were made with, because it picks the classes while the
// parameters carry the paths. Both branches register the same two interfaces with the same tag, so
// code that resolves them need not know the mode.
void registerConfigurationFiles(QPlimbContainer& container, LocalizationManagerParameters parameters,
                                bool fixed) {
    if (fixed) {
        registerOwnedInstance<IUpdaterConfigurationFile>(
            container, std::make_unique<FixedUpdaterConfigurationFile>(fixedConfigurationFilePath()),
            QString());
        registerOwnedInstance<ILocalizationManager>(
            container, std::make_unique<FixedLocalizationManager>(parameters), QString());
    } else {
        registerOwnedInstance<IUpdaterConfigurationFile>(
            container, std::make_unique<UpdaterConfigurationFile>(configurationFilePath()), QString());
        registerOwnedInstance<ILocalizationManager>(
            container, std::make_unique<LocalizationManager>(parameters), QString());
    }
}

// An exception from any step passes to the caller, and the registrations made before it stay in
// the container.
void registerReportsAndCatalogue(QPlimbContainer& container) {
    // Both loggers share one interface, so the tag is what tells them apart when they are resolved
    // below.
    registerOwnedInstance<IFileLogger>(container, std::make_unique<FileLogger>(), QStringLiteral("TraceLog"));
    registerOwnedInstance<IFileLogger>(container, std::make_unique<RotatorFileLoger>(),
                                       QStringLiteral("ReportLog"));
    {
        QPlimbPointer<IUpdaterConfigurationModel> model(&container, anyTag());
        // The unique_ptrs gave up the loggers on registration, so the plain pointers for the
        // reports manager are fetched back from the container, which keeps owning them.
        IFileLogger* traceLog = container.resolve<IFileLogger>(QStringLiteral("TraceLog"));
        IFileLogger* reportLog = container.resolve<IFileLogger>(QStringLiteral("ReportLog"));
        registerOwnedInstance<IReportsManager>(
            container, std::make_unique<ReportsManager>(model->reportSettings(), traceLog, reportLog),
            QString());
    }

    // The mode is read once and passed on, so the parameters and the registered classes cannot
    // disagree about it.
    const bool fixed = isFixedMode();
    const LocalizationManagerParameters parameters = localizationManagerParameters(fixed);
    // This has to come before the two holders below, which resolve the interfaces it registers.
    // The parameters go in by value, so the delivered products path can still be read from them
    // further down.
    registerConfigurationFiles(container, parameters, fixed);

    QPlimbPointer<IUpdaterConfigurationFile> configurationFile(&container, anyTag());
    QPlimbPointer<ILocalizationManager> localizationManager(&container, anyTag());
    registerOwnedInstance<IUpdatableConfigManager>(
        container,
        std::make_unique<UpdatableConfigManager>(configurationFile.data(), localizationManager.data()),
        QString());

    // Nothing is connected to the manager's signals yet: apply() only switches the files.
    QPlimbPointer<IUpdatableConfigManager> updatableConfigManager(&container, anyTag());
    const QString deliveredCatalogue = deliveredConfigurationFilePath();
    // The check and the switch take the same pair of paths. When the check refuses them, the files
    // registered above stay in use.
    if (updatableConfigManager->check(deliveredCatalogue, parameters.deliveredProductsFilePath))
        updatableConfigManager->apply(deliveredCatalogue, parameters.deliveredProductsFilePath);

    // The holders are let go in the reverse of the order in which they were taken.
    updatableConfigManager.release();
    localizationManager.release();
    configurationFile.release();
}
