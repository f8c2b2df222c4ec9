/*
 * Serves the catalogue from one path set at construction and answers the replacement calls without
 * effect.
 */
#include "configuration/fixedupdaterconfigurationfile.h"

#include "configuration/readconfigurationfile.h"

FixedUpdaterConfigurationFile::FixedUpdaterConfigurationFile(QString fileName)
    : m_fileName(fileName) {}

ConfigurationData FixedUpdaterConfigurationFile::read() {
    // The file is opened and parsed afresh at each call, so pages() costs a full read too.
    return readConfigurationFile(m_fileName);
}

QList<PageRecord> FixedUpdaterConfigurationFile::pages() {
    return read().pages;
}

bool FixedUpdaterConfigurationFile::validate(QString) {
    return true;
}

void FixedUpdaterConfigurationFile::setReplacementPath(QString) {}

bool FixedUpdaterConfigurationFile::clearReplacementPath() {
    // False means nothing was switched, so this file alone gives UpdatableConfigManager::reset()
    // no reason to signal.
    return false;
}
