#pragma once

#include "reports/ireportsmanager.h"

#include <QRecursiveMutex>

class IFileLogger;
class ReportSettings;
class RotatorFileLoger;

/// The reports manager: writes the report file through the "ReportLog" logger (a RotatorFileLoger) and
/// the journal through the "TraceLog" logger, each operation (the name getters too) under one recursive
/// mutex, so that lines from several threads never interleave, the trimming values never change in the
/// middle of a write and a name is never read while another thread replaces it.
///
/// The report logger follows the report settings through their change notifications (loading the
/// settings file produces them); values that never change keep the logger's zero defaults.
///
/// A log file that cannot be opened is not thrown into the caller (a Qt signal delivery or an engine
/// thread): a failed report line is noted in the journal, a failed journal line is dropped with one
/// warning through qWarning().
class ReportsManager : public IReportsManager {
    Q_OBJECT
public:
    /// Throws ArgumentException "settings", "traceLog" or "reportLog" for a null argument, and
    /// ArgumentException "reportLog" when that logger is not a RotatorFileLoger;
    /// RuntimeInitializationException "ReportsManager initialization internal error" when the settings cannot
    /// be followed. Neither the settings nor the loggers are owned.
    Q_INVOKABLE ReportsManager(ReportSettings* settings, IFileLogger* traceLog, IFileLogger* reportLog);

    QString reportFileName() const override;
    QString traceFileName() const override;
    void setJournalEnabled(bool enabled) override;
    void setReportFileName(QString name) override;
    void setTraceFileName(QString name) override;

public slots:
    void clearReportFile() override;
    void clearJournal() override;
    /// Emits appendedReport() also when nothing was written (reports not saved, or the file failed).
    void appendReportFile(QString reportString) override;
    void appendJournal(QString journalString) override;

signals:
    /// Every line given to appendReportFile(), emitted under the mutex (queued to other threads).
    void appendedReport(QString reportString);

private slots:
    void setSaveReportsToFile(bool saveReportsToFile);
    void setNoChangeLogFile(bool noChangeLogFile);
    void setNumDayLifeLogFileValue(int numDayLifeLOgFileValue);
    /// The size limit in kilobytes as unsigned decimal text; any other text is 0.
    void setSizeLogFileValue(QString sizeLogFile);
    void setDeleteIfSize(bool deleteIfSize);
    void setDeleteIfNumDay(bool deleteIfNumDay);

private:
    bool m_journalEnabled = true;
    RotatorFileLoger* m_reportLog;
    IFileLogger* m_traceLog;
    mutable QRecursiveMutex m_mutex;
    bool m_journalFailureWarned = false;
};
