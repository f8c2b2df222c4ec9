// The record file of the console's test doubles: one line per thing the stand-ins saw, appended as it
// happens, so that a test can read it after the process has ended (also after a crash).
#pragma once

#include <QMutex>
#include <QString>

class RunRecord {
public:
    explicit RunRecord(QString fileName);
    void note(const QString& line);

private:
    QString m_fileName;
    QMutex m_mutex;
};
