/*
 * Registers the group's pointer type with Qt and implements setters for three of the twelve
 * properties; the other nine have no WRITE function.
 */
#include "settings/shedulersettings.h"

#include "settings/assignsettingvalue.h"

ShedulerSettings::ShedulerSettings() {
    qRegisterMetaType<ShedulerSettings*>();
}

void ShedulerSettings::setPeriodValue(BindableInteger* value) {
    assignSettingValue(m_periodValue, value);
}

void ShedulerSettings::setUseTime(BindableBool* value) {
    assignSettingValue(m_useTime, value);
}

void ShedulerSettings::setMonday(BindableBool* value) {
    assignSettingValue(m_monday, value);
}
