// The single-instance segment's byte as the running instance reads it: through an attach of its own,
// under the segment's lock; -1 when there is no segment under the key.
#pragma once

#include <QSharedMemory>
#include <QString>

inline int segmentByte(const QString& key = QStringLiteral("UPDATER_UPD")) {
    QSharedMemory segment(key);
    if (!segment.attach(QSharedMemory::ReadWrite))
        return -1;
    segment.lock();
    const int value = *static_cast<const char*>(segment.constData());
    segment.unlock();
    return value;
}
