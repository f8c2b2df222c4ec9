/*
 * Resolves a text through up to two tables: the UI table first, then either the user language file
 * or the products table. The first and last are fixed after construction and read without a lock;
 * the pointer to the user table is swapped at run time and is reached only under m_userTableLock.
 */
#include "localization/localizationmanager.h"

#include <QMutexLocker>

LocalizationManager::LocalizationManager(LocalizationManagerParameters localizationManagerParameters)
    : m_uiTable(localizationManagerParameters.uiFilePath)
    , m_productsTable(localizationManagerParameters.productsFilePath) {}

LocalizationManager::~LocalizationManager() = default;

QString LocalizationManager::language() {
    return m_uiTable.isPresent() ? m_uiTable.value(QStringLiteral("Localization")) : QString();
}

QString LocalizationManager::lookup(QString key, QString context) {
    const QString fullKey = TextTable::fullKey(key, context);
    if (m_uiTable.isPresent()) {
        const QString text = m_uiTable.value(fullKey);
        if (!text.isEmpty())
            return text;
    }
    {
        QMutexLocker locker(&m_userTableLock);
        // A user table's answer is final: a key it lacks yields an empty text, without falling
        // back to the products table.
        if (m_userTable)
            return m_userTable->value(fullKey);
    }
    return m_productsTable.isPresent() ? m_productsTable.value(fullKey) : QString();
}

bool LocalizationManager::hasUiFile() {
    return m_uiTable.isPresent();
}

bool LocalizationManager::canOpen(QString path) {
    return TextTable::canOpen(path);
}

void LocalizationManager::setUserLanguageFile(QString path) {
    // The file is read before locking, so lookups do not wait for the disk.
    auto table = std::make_unique<TextTable>(path);
    QMutexLocker locker(&m_userTableLock);
    m_userTable.swap(table); // the old table goes when `table` does, after the lock
}

bool LocalizationManager::resetUserLanguageFile() {
    // Declared before the locker and so destroyed after it: the old table is freed once the lock
    // is released.
    std::unique_ptr<TextTable> old;
    QMutexLocker locker(&m_userTableLock);
    old.swap(m_userTable);
    return old != nullptr;
}
