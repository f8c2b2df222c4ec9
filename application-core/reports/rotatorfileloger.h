#pragma once

#include "reports/fileloggerbase.h"

#include <QtGlobal>

class QByteArray;

/// The report file (tag "ReportLog"). A line that begins with two digits and ":" (a time of day) has its
/// first nine characters replaced by "[", the current date and time "dd.MM.yyyy hh:mm:ss" and "] ".
/// Before each line is written the file is trimmed:
/// - by size, when the file's bytes plus the line's characters exceed the limit: whole lines are cut
///   from the head, at least a quarter, a half or all of the limit (by the line's length), plus what
///   the file already holds beyond the limit;
/// - by age: the leading lines older than the age limit in days are cut, up to the first line that is
///   younger, undated, or the last one.
/// The trimming values are set by the reports manager from the report settings; all are zero or false
/// until then, and nothing is written while the logger is not enabled.
class RotatorFileLoger : public FileloggerBase {
    Q_OBJECT
public:
    Q_INVOKABLE RotatorFileLoger();

    void append(QString message) override;
    /// Writes nothing: the report file holds report lines only.
    void appendJournal(QString message) override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// Stored only; the trimming does not consult it.
    bool noChange() const { return m_noChange; }
    void setNoChange(bool noChange) { m_noChange = noChange; }
    int maxAgeDays() const { return m_maxAgeDays; }
    void setMaxAgeDays(int days) { m_maxAgeDays = days; }
    bool deleteIfSize() const { return m_deleteIfSize; }
    void setDeleteIfSize(bool deleteIfSize) { m_deleteIfSize = deleteIfSize; }
    bool deleteIfNumDay() const { return m_deleteIfNumDay; }
    void setDeleteIfNumDay(bool deleteIfNumDay) { m_deleteIfNumDay = deleteIfNumDay; }
    /// The size limit in bytes.
    qint64 sizeLimit() const { return m_sizeLimit; }
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

private:
    QString dated(QString message) const;
    void trim(const QString& message);
    void trimBySize(const QString& message);
    void trimByAge();
    int ageInDays(const QByteArray& line) const;
    void cutHead(qint64 position);

    bool m_enabled = false;
    bool m_noChange = false;
    int m_maxAgeDays = 0;
    bool m_deleteIfSize = false;
    bool m_deleteIfNumDay = false;
    qint64 m_sizeLimit = 0;
};
