#pragma once

#include <QObject>
#include <QString>

/// One log file that is opened on its first write and stays open until close(), setFileName() or the
/// logger's end. The report file and the trace file (the journal) are two such loggers.
class IFileLogger : public QObject {
    Q_OBJECT
public:
    /// Closes the file when it is open and stores the name; the next write opens the new file.
    virtual void setFileName(QString name) = 0;
    virtual QString fileName() const = 0;

public slots:
    /// Empties the file: an open one is resized to 0 and its position set to 0 (the result is that of
    /// the seek); a closed one is truncated when it exists. False when there is no such file.
    virtual bool clear() = 0;
    /// Closes the file; the next write opens it again.
    virtual void close() = 0;
    /// Writes a report line. Throws IOException when the file cannot be opened.
    virtual void append(QString message) = 0;
    /// Writes a journal line. Throws IOException when the file cannot be opened.
    virtual void appendJournal(QString message) = 0;

protected:
    IFileLogger() = default;
};
