#pragma once

#include <QString>

/// Where the localization managers find their text tables.
struct LocalizationManagerParameters {
    QString uiFilePath;                ///< the UI text table ("locale_ui.ini")
    QString productsFilePath;          ///< the products text table
    QString deliveredProductsFilePath; ///< the products text table an update delivers into "Bases"
};
