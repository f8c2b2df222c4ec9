/*
 * Funnels report and journal lines from several threads into two loggers, holding one mutex for
 * each operation. The constructor connects the settings' change signals to the private slots,
 * which hand each new value to the report logger under that same mutex. A report line goes to its
 * logger and is then announced by signal. Failures to open a file move down a chain: from the
 * report to the journal, and from the journal to a single qWarning().
 */
#include "reports/reportsmanager.h"

#include "common/argumentexception.h"
#include "common/ioexception.h"
#include "common/runtimeinitializationexception.h"
#include "reports/journaltext.h"
#include "reports/rotatorfileloger.h"
#include "settings/reportsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>
#include <limits>

namespace {

const QString SourceTag = QStringLiteral("rp");

// Kilobytes as decimal text to bytes; a count too large for 64 bits of bytes means no limit.
qint64 kilobytesToBytes(const QString& text) {
    bool ok = false;
    const qulonglong kilobytes = text.toULongLong(&ok, 10);
    // Text that is no unsigned number gives 0, which is not "no limit": with trimming by size
    // switched on, the report logger then cuts all existing content before it appends a line.
    if (!ok)
        return 0;
    // The largest count that can be shifted left by 10 without leaving qint64: 9007199254740991.
    // Below that, "100" gives 102400 bytes.
    constexpr qulonglong largest = qulonglong(std::numeric_limits<qint64>::max()) >> 10;
    return kilobytes > largest ? std::numeric_limits<qint64>::max() : qint64(kilobytes << 10);
}

} // namespace

ReportsManager::ReportsManager(ReportSettings* settings, IFileLogger* traceLog, IFileLogger* reportLog)
    : m_reportLog(qobject_cast<RotatorFileLoger*>(reportLog))
    , m_traceLog(traceLog) {
    if (!settings)
        throw ArgumentException("settings");
    if (!traceLog)
        throw ArgumentException("traceLog");
    // The cast yields null both for a null logger and for one of another class, so both end in the
    // same exception.
    if (!reportLog || !m_reportLog)
        throw ArgumentException("reportLog");

    // Only changes are followed; the current values are not read here, so settings loaded before
    // this point do not reach the logger. The && chain stops at the first connection that fails.
    const bool connected =
        connect(settings->SaveReportsToFile(), QOverload<bool>::of(&BindableBool::valueChanged), this,
                &ReportsManager::setSaveReportsToFile) &&
        connect(settings->NoChangeLogFile(), QOverload<bool>::of(&BindableBool::valueChanged), this,
                &ReportsManager::setNoChangeLogFile) &&
        connect(settings->NumDayLifeLOgFileValue(), QOverload<int>::of(&BindableInteger::valueChanged), this,
                &ReportsManager::setNumDayLifeLogFileValue) &&
        connect(settings->SizeLogFileValue(), QOverload<QString>::of(&BindableString::valueChanged), this,
                &ReportsManager::setSizeLogFileValue) &&
        connect(settings->DeleteIfSize(), QOverload<bool>::of(&BindableBool::valueChanged), this,
                &ReportsManager::setDeleteIfSize) &&
        connect(settings->DeleteIfNumDay(), QOverload<bool>::of(&BindableBool::valueChanged), this,
                &ReportsManager::setDeleteIfNumDay);
    if (!connected)
        throw RuntimeInitializationException("ReportsManager initialization internal error");
}

// The name getters lock too: another thread may be renaming the file, and a name read while it is
// being replaced is a torn string.
QString ReportsManager::reportFileName() const {
    QMutexLocker locker(&m_mutex);
    return m_reportLog->fileName();
}

QString ReportsManager::traceFileName() const {
    QMutexLocker locker(&m_mutex);
    return m_traceLog->fileName();
}

void ReportsManager::setJournalEnabled(bool enabled) {
    QMutexLocker locker(&m_mutex);
    m_journalEnabled = enabled;
}

void ReportsManager::setReportFileName(QString name) {
    QMutexLocker locker(&m_mutex);
    // Must be asked before the probe, because opening with ReadWrite creates a missing file. That
    // mode does not truncate, so an existing report keeps its content.
    const bool existed = QFileInfo::exists(name);
    QFile probe(name);
    const bool usable = probe.open(QIODevice::ReadWrite);
    // Closed before the removal, since Windows normally refuses to delete a file that is still
    // open.
    probe.close();
    if (usable && !existed)
        QFile::remove(name);
    m_reportLog->setFileName(usable ? name : QDir::currentPath() + QStringLiteral("/report.txt"));
}

void ReportsManager::setTraceFileName(QString name) {
    QMutexLocker locker(&m_mutex);
    m_traceLog->setFileName(name);
}

void ReportsManager::clearReportFile() {
    QMutexLocker locker(&m_mutex);
    m_reportLog->clear();
}

void ReportsManager::clearJournal() {
    QMutexLocker locker(&m_mutex);
    m_traceLog->clear();
}

void ReportsManager::appendReportFile(QString reportString) {
    QMutexLocker locker(&m_mutex);
    try {
        m_reportLog->append(reportString);
    } catch (const IOException& error) {
        // appendJournal() locks m_mutex again on this thread, which works only because the mutex
        // is recursive. If the journal is disabled the note is dropped.
        appendJournal(sourcedJournalText(SourceTag, QString::fromUtf8(error.what()) + QStringLiteral(": ") +
                                                        m_reportLog->fileName()));
    }
    // Reached after a failed write as well, since the exception ends in the handler above. Slots
    // connected directly run while the mutex is held: they may call back into this object on the
    // same thread, but slow ones hold up every other thread that logs.
    emit appendedReport(reportString);
}

void ReportsManager::appendJournal(QString journalString) {
    QMutexLocker locker(&m_mutex);
    if (!m_journalEnabled)
        return;
    try {
        m_traceLog->appendJournal(journalString);
    } catch (const IOException& error) {
        // The flag is never cleared, so a journal that stays unopenable does not produce a warning
        // for each line. Later lines still try to open the file, and writing resumes once that
        // succeeds.
        if (!m_journalFailureWarned)
            qWarning("%s: %s", error.what(), qPrintable(m_traceLog->fileName()));
        m_journalFailureWarned = true;
    }
}

void ReportsManager::setSaveReportsToFile(bool saveReportsToFile) {
    QMutexLocker locker(&m_mutex);
    m_reportLog->setEnabled(saveReportsToFile);
}

void ReportsManager::setNoChangeLogFile(bool noChangeLogFile) {
    QMutexLocker locker(&m_mutex);
    m_reportLog->setNoChange(noChangeLogFile);
}

void ReportsManager::setNumDayLifeLogFileValue(int numDayLifeLOgFileValue) {
    QMutexLocker locker(&m_mutex);
    m_reportLog->setMaxAgeDays(numDayLifeLOgFileValue);
}

void ReportsManager::setSizeLogFileValue(QString sizeLogFile) {
    QMutexLocker locker(&m_mutex);
    // Converted here because the setting holds kilobytes as text while the logger compares its
    // limit with the file size in bytes.
    m_reportLog->setSizeLimit(kilobytesToBytes(sizeLogFile));
}

void ReportsManager::setDeleteIfSize(bool deleteIfSize) {
    QMutexLocker locker(&m_mutex);
    m_reportLog->setDeleteIfSize(deleteIfSize);
}

void ReportsManager::setDeleteIfNumDay(bool deleteIfNumDay) {
    QMutexLocker locker(&m_mutex);
    m_reportLog->setDeleteIfNumDay(deleteIfNumDay);
}
