/*
 * Registers the group's pointer type with Qt and takes over new values into the two existing
 * members through assignSettingValue.
 */
#include "settings/sdksettings.h"

#include "settings/assignsettingvalue.h"

SdkSettings::SdkSettings() {
    qRegisterMetaType<SdkSettings*>();
}

void SdkSettings::setPrimaryIndexFileName(BindableString* value) {
    assignSettingValue(m_primaryIndexFileName, value);
}

void SdkSettings::setPrimaryIndexRelativeUrlPath(BindableString* value) {
    assignSettingValue(m_primaryIndexRelativeUrlPath, value);
}
