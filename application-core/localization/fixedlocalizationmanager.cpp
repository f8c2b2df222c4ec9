/*
 * Answers text lookups from two tables that are filled at construction and never replaced, which
 * is why no lock is taken here. lookup() builds one combined key and tries the UI table first,
 * then the products table. The operations concerning a user language file are stubs with fixed
 * answers.
 */
#include "localization/fixedlocalizationmanager.h"

FixedLocalizationManager::FixedLocalizationManager(
    LocalizationManagerParameters localizationManagerParameters)
    : m_uiTable(localizationManagerParameters.uiFilePath)
    , m_productsTable(localizationManagerParameters.productsFilePath) {}

FixedLocalizationManager::~FixedLocalizationManager() = default;

QString FixedLocalizationManager::language() {
    return m_uiTable.isPresent() ? m_uiTable.value(QStringLiteral("Localization")) : QString();
}

QString FixedLocalizationManager::lookup(QString key, QString context) {
    const QString fullKey = TextTable::fullKey(key, context);
    if (m_uiTable.isPresent()) {
        const QString text = m_uiTable.value(fullKey);
        // An empty UI text counts as missing, so the products table can still supply one for the
        // same key.
        if (!text.isEmpty())
            return text;
    }
    return m_productsTable.isPresent() ? m_productsTable.value(fullKey) : QString();
}

bool FixedLocalizationManager::hasUiFile() {
    return m_uiTable.isPresent();
}

bool FixedLocalizationManager::canOpen(QString) {
    return true;
}

void FixedLocalizationManager::setUserLanguageFile(QString) {}

bool FixedLocalizationManager::resetUserLanguageFile() {
    return false;
}
