/*
 * Appends each note as a UTF-8 line, opening and closing the file under a lock so that threads
 * cannot mix lines.
 */
#include "runrecord.h"

#include <QFile>
#include <QMutexLocker>

RunRecord::RunRecord(QString fileName)
    : m_fileName(std::move(fileName)) {}

void RunRecord::note(const QString& line) {
    if (m_fileName.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    QFile file(m_fileName);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + QLatin1Char('\n')).toUtf8());
}
