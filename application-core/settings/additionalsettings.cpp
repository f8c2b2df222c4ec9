/*
 * Copies the value of a passed setting into the group's own member, so pointers handed out by the
 * getters stay valid and the argument is not adopted.
 */
#include "settings/additionalsettings.h"

#include "settings/assignsettingvalue.h"

AdditionalSettings::AdditionalSettings() {
    // Registers the non-const pointer type; the header declares only the const one.
    qRegisterMetaType<AdditionalSettings*>();
}

void AdditionalSettings::setCreateCrashDumpFile(BindableBool* value) {
    assignSettingValue(m_createCrashDumpFile, value);
}

void AdditionalSettings::setTurnTrace(BindableBool* value) {
    assignSettingValue(m_turnTrace, value);
}

void AdditionalSettings::setAddIconToTray(BindableBool* value) {
    assignSettingValue(m_addIconToTray, value);
}

void AdditionalSettings::setMinimizeProgramUponTermination(BindableBool* value) {
    assignSettingValue(m_minimizeProgramUponTermination, value);
}

void AdditionalSettings::setAnimateIcon(BindableBool* value) {
    assignSettingValue(m_animateIcon, value);
}
