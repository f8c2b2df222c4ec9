#pragma once

#include <QObject>
#include <QString>

/// The one entry point for the report file and the trace file (the journal). Report and journal lines
/// come from the GUI thread and from the update engine's threads alike; every operation is safe to call
/// from any thread and never throws.
class IReportsManager : public QObject {
    Q_OBJECT
public:
    virtual QString reportFileName() const = 0;
    virtual QString traceFileName() const = 0;
    /// While disabled, journal lines are dropped.
    virtual void setJournalEnabled(bool enabled) = 0;
    /// Uses the name when a file of that name can be opened for writing (a probe that leaves no new file
    /// behind), else "report.txt" in the current folder.
    virtual void setReportFileName(QString name) = 0;
    virtual void setTraceFileName(QString name) = 0;

public slots:
    virtual void clearReportFile() = 0;
    virtual void clearJournal() = 0;
    /// Writes the line to the report file (while reports are saved) and announces it.
    virtual void appendReportFile(QString reportString) = 0;
    /// Writes the text to the journal, prefixed with the time of day.
    virtual void appendJournal(QString journalString) = 0;

protected:
    IReportsManager() = default;
};
