// Prints the application paths, one "name=value" line each. It changes the current folder to its
// first argument (when given) between two rounds, so a caller can check that the paths stay put.
#include "common/applicationpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

void printPaths(const char* round) {
    const LocalizationManagerParameters normal = localizationManagerParameters(false);
    const LocalizationManagerParameters fixed = localizationManagerParameters(true);
    const QList<QPair<QString, QString>> lines = {
        {"bases", basesFolderPath()},
        {"configuration", configurationFilePath()},
        {"fixedConfiguration", fixedConfigurationFilePath()},
        {"fixedProducts", fixedProductsLocalizationPath()},
        {"deliveredConfiguration", deliveredConfigurationFilePath()},
        {"fixedMode", isFixedMode() ? "true" : "false"},
        {"normal.ui", normal.uiFilePath},
        {"normal.products", normal.productsFilePath},
        {"normal.delivered", normal.deliveredProductsFilePath},
        {"fixed.ui", fixed.uiFilePath},
        {"fixed.products", fixed.productsFilePath},
        {"fixed.delivered", fixed.deliveredProductsFilePath},
    };
    for (const auto& line : lines)
        std::printf("%s.%s=%s\n", round, qPrintable(line.first), qPrintable(line.second));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    printPaths("first");
    if (argc > 1)
        QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    printPaths("second");
    return 0;
}
