/*
 * Builds the application's file paths by appending fixed names to the executable's folder. The
 * path functions form a chain: the first call of one also builds those it is made from, so no
 * set-up is needed beyond the QCoreApplication. The paths are kept after that, whereas
 * isFixedMode() looks at the disk at each call.
 */
#include "common/applicationpaths.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Function-local statics give the one-time, thread-safe initialisation.
const QString& programFolder() {
    static const QString folder = QCoreApplication::applicationDirPath();
    return folder;
}

const QString& uiLocalizationPath() {
    static const QString path = programFolder() + QStringLiteral("/locale_ui.ini");
    return path;
}

const QString& productsLocalizationPath() {
    static const QString path = programFolder() + QStringLiteral("/locale_products.ini");
    return path;
}

const QString& deliveredProductsLocalizationPath() {
    // basesFolderPath() is defined further down, so this call relies on its declaration in the
    // header.
    static const QString path = basesFolderPath() + QStringLiteral("/locale_products.ini");
    return path;
}

} // namespace

QString basesFolderPath() {
    static const QString path = programFolder() + QStringLiteral("/Bases");
    return path;
}

QString configurationFilePath() {
    static const QString path = programFolder() + QStringLiteral("/updater.xml");
    return path;
}

QString fixedConfigurationFilePath() {
    static const QString path = programFolder() + QStringLiteral("/updater_fixed.xml");
    return path;
}

QString fixedProductsLocalizationPath() {
    static const QString path = programFolder() + QStringLiteral("/locale_products_fixed.ini");
    return path;
}

QString deliveredConfigurationFilePath() {
    static const QString path = basesFolderPath() + QStringLiteral("/updater.xml");
    return path;
}

bool isFixedMode() {
    // The answer is not cached and can change when either file appears or goes, so a caller that
    // needs one consistent mode has to keep the result.
    return QFile::exists(fixedConfigurationFilePath()) && QFile::exists(fixedProductsLocalizationPath());
}

LocalizationManagerParameters localizationManagerParameters(bool fixed) {
    LocalizationManagerParameters parameters;
    parameters.uiFilePath = uiLocalizationPath();
    // The caller's flag alone decides; isFixedMode() is not asked here.
    parameters.productsFilePath = fixed ? fixedProductsLocalizationPath() : productsLocalizationPath();
    parameters.deliveredProductsFilePath = deliveredProductsLocalizationPath();
    return parameters;
}
