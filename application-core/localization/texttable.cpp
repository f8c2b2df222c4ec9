#include "localization/texttable.h"

#include <QFile>

TextTable::TextTable(const QString& path)
    : m_path(path)
    , m_present(canOpen(path))
    , m_settings(path, QSettings::IniFormat) {
    m_settings.setIniCodec("UTF-8");
}

QString TextTable::value(const QString& key) const {
    return m_settings.value(key, QString()).toString();
}

QString TextTable::fullKey(const QString& key, const QString& context) {
    return context.isEmpty() ? key : context + QLatin1Char(':') + key;
}

bool TextTable::canOpen(const QString& path) {
    if (path.isEmpty())
        return false; // QFile would warn about the missing name
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
