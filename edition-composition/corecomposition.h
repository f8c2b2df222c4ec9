#pragma once

#include "common/localizationmanagerparameters.h"
#include "qplimbcontainer.h"

#include <QString>

#include <memory>

// Registrations that the windowed and the console edition make alike, in the same order: the loggers, the
// reports manager, the catalogue file, the localization manager and the updatable-configuration manager.

/// Registers a new object as an instance under Interface with the tag; the container owns it from then on.
/// When the registration fails the object is deleted and the container's exception passes on.
template <class Interface, class Implementation>
void registerOwnedInstance(QPlimbContainer& container, std::unique_ptr<Implementation> object,
                           const QString& tag) {
    container.registerInstance<Interface, Implementation>(object.get(), tag);
    object.release();
}

/// The ten settings groups other than SdkSettings, each as a transient type under its own name, in the
/// order the model lists them: AdditionalSettings, ComponentSettings, DirectoriesSettings,
/// ConnectionSettings, SensitiveConnectionSettings, ShedulerSettings, UpdatesSourceSettings,
/// ReportSettings, DownloadingSettings, AgreementSettings.
void registerSettingsGroups(QPlimbContainer& container);

/// Registers the catalogue file as IUpdaterConfigurationFile and the string tables as
/// ILocalizationManager, both as instances with the empty tag: in fixed mode a FixedUpdaterConfigurationFile
/// for "updater_fixed.xml" and a FixedLocalizationManager, otherwise an UpdaterConfigurationFile for
/// "updater.xml" and a LocalizationManager, each file in the program folder.
void registerConfigurationFiles(QPlimbContainer& container, LocalizationManagerParameters parameters,
                                bool fixed);

/// In this order: a FileLogger as IFileLogger "TraceLog", a RotatorFileLoger as IFileLogger "ReportLog",
/// a ReportsManager over the model's report settings (resolving the model singleton creates it) and the
/// two loggers as IReportsManager; then, in fixed mode when both "updater_fixed.xml" and
/// "locale_products_fixed.ini" exist in the program folder, registerConfigurationFiles; then an
/// UpdatableConfigManager over the catalogue file and the string tables as IUpdatableConfigManager, which
/// switches to the catalogue and products texts delivered into "Bases" when they pass its check. Every
/// instance is owned by the container; the holders taken here are released.
void registerReportsAndCatalogue(QPlimbContainer& container);
