#include "settings/directoriessettings.h"

#include "common/argumentexception.h"
#include "settings/additionalsettings.h"
#include "settings/assignsettingvalue.h"

#include <QDir>
#include <QVersionNumber>

DirectoriesSettings::DirectoriesSettings(AdditionalSettings* additionalSettings)
    : m_additionalSettings(additionalSettings) {
    if (!additionalSettings)
        throw ArgumentException("additionalSettings");
    qRegisterMetaType<DirectoriesSettings*>();
}

BindableString* DirectoriesSettings::UpdatesFolder() {
    const QVersionNumber version = QVersionNumber::fromString(m_additionalSettings->ConfigVersion()->value());
    if (version < QVersionNumber(3, 2)) {
        // Both '\' and '/' separate folders when a path is read (settings may come from Windows);
        // the native '/' is the one inserted.
        const QString suffix = QDir::toNativeSeparators(QStringLiteral("/Updates"));
        const QString folder = m_updatesFolder.value();
        const bool hasSuffix = folder.endsWith(QStringLiteral("/Updates"), Qt::CaseSensitive) ||
                               folder.endsWith(QStringLiteral("\\Updates"), Qt::CaseSensitive);
        if (!folder.isEmpty() && !hasSuffix) {
            BindableString extended;
            extended.storeValue(folder + suffix);
            setUpdatesFolder(&extended);
        }
    }
    return &m_updatesFolder;
}

// Groups are always built as non-const objects, so the read rule may store through a const view as well.
const BindableString* DirectoriesSettings::UpdatesFolder() const {
    return const_cast<DirectoriesSettings*>(this)->UpdatesFolder();
}

void DirectoriesSettings::setMoveToCurrentFolder(BindableBool* value) {
    assignSettingValue(m_moveToCurrentFolder, value);
}

void DirectoriesSettings::setMoveToCustomFolder(BindableBool* value) {
    assignSettingValue(m_moveToCustomFolder, value);
}

void DirectoriesSettings::setUpdatesFolder(BindableString* value) {
    assignSettingValue(m_updatesFolder, value);
}

void DirectoriesSettings::setClearTempFolder(BindableBool* value) {
    assignSettingValue(m_clearTempFolder, value);
}
