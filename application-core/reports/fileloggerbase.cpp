#include "reports/fileloggerbase.h"

#include "common/ioexception.h"

#include <QTextStream>

FileloggerBase::~FileloggerBase() {
    FileloggerBase::close();
}

void FileloggerBase::setFileName(QString name) {
    if (m_open)
        close();
    m_fileName = name;
}

bool FileloggerBase::clear() {
    if (m_open) {
        m_file->resize(0);
        return m_file->seek(0);
    }
    if (QFile::exists(m_fileName))
        return QFile::resize(m_fileName, 0);
    return false;
}

void FileloggerBase::close() {
    if (m_open) {
        m_file->close();
        m_open = false;
    }
    m_file.reset();
}

void FileloggerBase::append(QString) {}

void FileloggerBase::appendJournal(QString) {}

void FileloggerBase::setClock(const IClock* clock) {
    m_clock = clock ? clock : &systemClock();
}

void FileloggerBase::open() {
    if (m_open)
        return;
    m_file = std::make_unique<QFile>(m_fileName);
    if (!m_file->open(QIODevice::ReadWrite)) {
        m_file.reset();
        throw IOException("Cannot open report file for writing");
    }
    m_file->seek(m_file->size());
    m_open = true;
}

// Decision: the log files are UTF-8 whatever the locale, and every line is handed to the operating
// system at once (a flush of Qt's buffer, not a sync to disk), so that a crash loses no written line.
void FileloggerBase::write(const QString& text) {
    QTextStream stream(m_file.get());
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    m_file->flush();
}
