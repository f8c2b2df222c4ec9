#pragma once

#include "common/localizationmanagerparameters.h"

#include <QString>

// The files of the application core lie in the program folder (QCoreApplication::applicationDirPath, so
// a QCoreApplication must exist before the first call) or in its subfolder "Bases", into which an update
// may deliver a newer catalogue and products text table. Each path is built at its first call
// (thread-safe) and stays the same for the whole process, also when the current folder changes.

/// Program folder + "/Bases".
QString basesFolderPath();
/// Program folder + "/updater.xml": the catalogue of normal mode.
QString configurationFilePath();
/// Program folder + "/updater_fixed.xml": the catalogue of fixed mode.
QString fixedConfigurationFilePath();
/// Program folder + "/locale_products_fixed.ini": the products text table of fixed mode.
QString fixedProductsLocalizationPath();
/// basesFolderPath() + "/updater.xml": a catalogue delivered by an update.
QString deliveredConfigurationFilePath();

/// Fixed mode: both fixedConfigurationFilePath() and fixedProductsLocalizationPath() name existing files.
/// The composition roots then read "updater_fixed.xml", never switch to a delivered catalogue, and use
/// the fixed localization manager with localizationManagerParameters(true).
bool isFixedMode();

/// UI table program folder + "/locale_ui.ini"; products table fixedProductsLocalizationPath() when
/// fixed, else program folder + "/locale_products.ini"; delivered products table basesFolderPath() +
/// "/locale_products.ini" in both modes.
LocalizationManagerParameters localizationManagerParameters(bool fixed);
