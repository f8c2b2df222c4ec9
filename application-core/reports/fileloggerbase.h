#pragma once

#include "common/iclock.h"
#include "reports/ifilelogger.h"

#include <QFile>
#include <memory>

/// The file handling shared by the loggers: the name, the QFile (created on the first write, gone once
/// closed) and the open flag. Its own append() and appendJournal() write nothing.
///
/// The logger has no lock; the reports manager serialises every call.
class FileloggerBase : public IFileLogger {
    Q_OBJECT
public:
    ~FileloggerBase() override;

    void setFileName(QString name) override;
    QString fileName() const override { return m_fileName; }

    bool clear() override;
    void close() override;
    void append(QString message) override;
    void appendJournal(QString message) override;

    /// The clock that dates the lines; null restores the real clock. Not owned.
    void setClock(const IClock* clock);

protected:
    FileloggerBase() = default;

    /// Opens the file read-write (created when missing) and moves to its end, unless it is open already.
    /// Throws IOException "Cannot open report file for writing" when it cannot be opened.
    void open();
    /// The open file; valid only after open().
    QFile& file() { return *m_file; }
    const IClock& clock() const { return *m_clock; }
    /// Writes the text through a UTF-8 text stream at the current position and flushes the file.
    void write(const QString& text);

private:
    std::unique_ptr<QFile> m_file;
    QString m_fileName;
    bool m_open = false;
    const IClock* m_clock = &systemClock();
};
