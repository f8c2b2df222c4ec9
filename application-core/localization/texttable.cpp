/*
 * Reads an INI file in the constructor and serves later lookups from what was loaded; a file that
 * cannot be opened is never loaded.
 */
#include "localization/texttable.h"

#include <QFile>

TextTable::TextTable(const QString& path)
    : m_path(path)
    , m_present(canOpen(path))
    , m_file(true) {
    if (m_present)
        m_file.load(path);
}

QString TextTable::value(const QString& key) const {
    QVariant text;
    return m_file.value(key, text) ? text.toString() : QString();
}

QString TextTable::fullKey(const QString& key, const QString& context) {
    // Key "Ok" with context "Main" gives "Main:Ok".
    return context.isEmpty() ? key : context + QLatin1Char(':') + key;
}

bool TextTable::canOpen(const QString& path) {
    if (path.isEmpty())
        return false; // QFile would warn about the missing name
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
