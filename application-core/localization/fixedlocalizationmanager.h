#pragma once

#include "common/localizationmanagerparameters.h"
#include "localization/ilocalizationmanager.h"
#include "localization/texttable.h"

/// The text tables of fixed mode: the UI table and the fixed products table of the parameters, and never
/// a user language file (a delivered products table is not taken into use).
class FixedLocalizationManager : public ILocalizationManager {
    Q_OBJECT
public:
    Q_INVOKABLE explicit FixedLocalizationManager(
        LocalizationManagerParameters localizationManagerParameters);
    ~FixedLocalizationManager() override;

    QString language() override;
    QString lookup(QString key, QString context) override;
    bool hasUiFile() override;
    /// Always true.
    bool canOpen(QString path) override;
    /// Does nothing.
    void setUserLanguageFile(QString path) override;
    /// Always false.
    bool resetUserLanguageFile() override;

private:
    TextTable m_uiTable;
    TextTable m_productsTable;
};
