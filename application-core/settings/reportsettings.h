#pragma once

#include "settings/bindablebool.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// The report file and its trimming; followed live by the reports manager.
/// The property name is the key; the Qt properties are listed in this order.
class ReportSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableBool* SaveReportsToFile READ SaveReportsToFile WRITE setSaveReportsToFile)
    Q_PROPERTY(BindableBool* AppendToPreviousFile READ AppendToPreviousFile WRITE setAppendToPreviousFile)
    Q_PROPERTY(BindableString* SizeLogFileValue READ SizeLogFileValue WRITE setSizeLogFileValue)
    Q_PROPERTY(BindableString* ReportFileName READ ReportFileName WRITE setReportFileName)
    Q_PROPERTY(BindableBool* DeleteIfSize READ DeleteIfSize WRITE setDeleteIfSize)
    Q_PROPERTY(BindableBool* DeleteIfNumDay READ DeleteIfNumDay)
    Q_PROPERTY(BindableBool* NoChangeLogFile READ NoChangeLogFile)
    Q_PROPERTY(
        BindableInteger* NumDayLifeLOgFileValue READ NumDayLifeLOgFileValue WRITE setNumDayLifeLOgFileValue)

public:
    Q_INVOKABLE ReportSettings();

    /// Write the report file at all.
    BindableBool* SaveReportsToFile() { return &m_saveReportsToFile; }
    const BindableBool* SaveReportsToFile() const { return &m_saveReportsToFile; }
    void setSaveReportsToFile(BindableBool* value);

    /// Append to the existing report file.
    BindableBool* AppendToPreviousFile() { return &m_appendToPreviousFile; }
    const BindableBool* AppendToPreviousFile() const { return &m_appendToPreviousFile; }
    void setAppendToPreviousFile(BindableBool* value);

    /// Size limit of the report file in kilobytes, held as decimal text.
    BindableString* SizeLogFileValue() { return &m_sizeLogFileValue; }
    const BindableString* SizeLogFileValue() const { return &m_sizeLogFileValue; }
    void setSizeLogFileValue(BindableString* value);

    /// Report file name.
    BindableString* ReportFileName() { return &m_reportFileName; }
    const BindableString* ReportFileName() const { return &m_reportFileName; }
    void setReportFileName(BindableString* value);

    /// Trim the report file by size.
    BindableBool* DeleteIfSize() { return &m_deleteIfSize; }
    const BindableBool* DeleteIfSize() const { return &m_deleteIfSize; }
    void setDeleteIfSize(BindableBool* value);

    /// Trim the report file by age.
    BindableBool* DeleteIfNumDay() { return &m_deleteIfNumDay; }
    const BindableBool* DeleteIfNumDay() const { return &m_deleteIfNumDay; }

    /// Neither trim.
    BindableBool* NoChangeLogFile() { return &m_noChangeLogFile; }
    const BindableBool* NoChangeLogFile() const { return &m_noChangeLogFile; }

    /// Age limit in days.
    BindableInteger* NumDayLifeLOgFileValue() { return &m_numDayLifeLOgFileValue; }
    const BindableInteger* NumDayLifeLOgFileValue() const { return &m_numDayLifeLOgFileValue; }
    void setNumDayLifeLOgFileValue(BindableInteger* value);

private:
    BindableBool m_saveReportsToFile;
    BindableBool m_appendToPreviousFile;
    BindableString m_sizeLogFileValue;
    BindableString m_reportFileName;
    BindableBool m_deleteIfSize;
    BindableBool m_deleteIfNumDay;
    BindableBool m_noChangeLogFile;
    BindableInteger m_numDayLifeLOgFileValue;
};

Q_DECLARE_METATYPE(const ReportSettings*)
