#pragma once

#include "common/localizationmanagerparameters.h"
#include "localization/ilocalizationmanager.h"
#include "localization/texttable.h"

#include <QMutex>
#include <memory>

/// The text tables of normal mode: the UI table and the products table of the parameters (the third path,
/// the delivered products table, is for the callers that switch tables), and a user language file that
/// hides the products table while it is set. The tables are chosen when the manager is built; only the
/// user language file changes during a run.
///
/// Thread use: the switch to a delivered products table (setUserLanguageFile, resetUserLanguageFile)
/// comes from the update engine's thread while the windows look texts up, so the user language file is
/// only reached under a lock.
class LocalizationManager : public ILocalizationManager {
    Q_OBJECT
public:
    Q_INVOKABLE explicit LocalizationManager(LocalizationManagerParameters localizationManagerParameters);
    ~LocalizationManager() override;

    QString language() override;
    QString lookup(QString key, QString context) override;
    bool hasUiFile() override;
    bool canOpen(QString path) override;
    void setUserLanguageFile(QString path) override;
    bool resetUserLanguageFile() override;

private:
    TextTable m_uiTable;
    TextTable m_productsTable;
    QMutex m_userTableLock;
    std::unique_ptr<TextTable> m_userTable; ///< null while no user language file is set
};
