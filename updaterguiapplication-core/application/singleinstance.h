#pragma once

#include "application/livenesstoken.h"

#include <QSharedMemory>
#include <QString>

/// One windowed instance per user. The first instance keeps a named one-byte shared-memory segment
/// (created at 0) for as long as this object lives; a later start sets the byte to 1 under the segment's
/// lock, which asks the running instance to show its main window, and ends.
///
/// Linux keeps a segment after its creator was killed or crashed, so the running instance also holds a
/// liveness token (an abstract socket named from the segment's native key and the user id). A start
/// that finds the segment but no live token takes the leftover segment over (its byte back to 0) and
/// runs. Where the token cannot be told, the segment alone decides, as it does on its own.
class SingleInstance {
public:
    explicit SingleInstance(const QString& key);

    /// True when this process is now the running instance (the segment created, or taken over, or, when
    /// it can be neither attached nor created, without one); false when another instance runs and has
    /// been asked to show itself. Call once.
    bool start();

private:
    void setByte(char value);
    void askRunningInstance();

    QSharedMemory m_segment;
    LivenessToken m_token;
};
