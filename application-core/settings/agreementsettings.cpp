/*
 * Registers the group's pointer type and copies assigned agreement values into its own member.
 */
#include "settings/agreementsettings.h"

#include "settings/assignsettingvalue.h"

AgreementSettings::AgreementSettings() {
    qRegisterMetaType<AgreementSettings*>();
}

void AgreementSettings::setAgreedWithOrv(BindableBool* value) {
    assignSettingValue(m_agreedWithOrv, value);
}
