/*
 * Registers the group's pointer type with Qt and implements the WRITE functions of its properties.
 * Each setter passes its member to assignSettingValue by name, so the member object stays in place
 * and pointers obtained from the getters remain valid.
 */
#include "settings/reportsettings.h"

#include "settings/assignsettingvalue.h"

ReportSettings::ReportSettings() {
    qRegisterMetaType<ReportSettings*>();
}

void ReportSettings::setSaveReportsToFile(BindableBool* value) {
    assignSettingValue(m_saveReportsToFile, value);
}

void ReportSettings::setAppendToPreviousFile(BindableBool* value) {
    assignSettingValue(m_appendToPreviousFile, value);
}

void ReportSettings::setSizeLogFileValue(BindableString* value) {
    assignSettingValue(m_sizeLogFileValue, value);
}

void ReportSettings::setReportFileName(BindableString* value) {
    assignSettingValue(m_reportFileName, value);
}

void ReportSettings::setDeleteIfSize(BindableBool* value) {
    assignSettingValue(m_deleteIfSize, value);
}

void ReportSettings::setNumDayLifeLOgFileValue(BindableInteger* value) {
    assignSettingValue(m_numDayLifeLOgFileValue, value);
}
