/*
 * Reads the catalogue from the replacement path when one is set, else from its own file. read()
 * picks the path under the lock but opens the file after releasing it, so a switch in the middle
 * of a read takes effect at the next one.
 */
#include "configuration/updaterconfigurationfile.h"

#include "configuration/readconfigurationfile.h"
#include "configuration/xmlparser.h"

#include <QFile>
#include <QMutexLocker>

UpdaterConfigurationFile::UpdaterConfigurationFile(QString fileName)
    : m_fileName(fileName) {}

ConfigurationData UpdaterConfigurationFile::read() {
    return readConfigurationFile(currentPath());
}

QList<PageRecord> UpdaterConfigurationFile::pages() {
    return read().pages;
}

bool UpdaterConfigurationFile::validate(QString path) {
    try {
        QFile file(path);
        // The file is opened here rather than through readConfigurationFile(), whose empty
        // catalogue for a file that cannot be opened would pass as valid.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        XmlParser parser;
        parser.load(&file);
        parser.parse();
        return true;
    } catch (...) {
        return false;
    }
}

void UpdaterConfigurationFile::setReplacementPath(QString path) {
    QMutexLocker locker(&m_lock);
    m_replacementPath = path;
}

bool UpdaterConfigurationFile::clearReplacementPath() {
    QMutexLocker locker(&m_lock);
    // An empty path stands for no replacement, so clearing twice in a row returns false the second
    // time.
    const bool wasSet = !m_replacementPath.isEmpty();
    m_replacementPath.clear();
    return wasSet;
}

QString UpdaterConfigurationFile::currentPath() {
    QMutexLocker locker(&m_lock);
    return m_replacementPath.isEmpty() ? m_fileName : m_replacementPath;
}
