#include "application/singleinstance.h"

#include <QCryptographicHash>

#include <unistd.h>

namespace {

QByteArray tokenName(const QSharedMemory& segment) {
    const QByteArray key = QCryptographicHash::hash(segment.nativeKey().toUtf8(), QCryptographicHash::Sha1);
    return "replivo-instance-" + QByteArray::number(::geteuid()) + '-' + key.toHex();
}

} // namespace

SingleInstance::SingleInstance(const QString& key)
    : m_segment(key)
    , m_token(tokenName(m_segment)) {}

bool SingleInstance::start() {
    const LivenessToken::State token = m_token.acquire();
    if (token == LivenessToken::State::HeldElsewhere) {
        askRunningInstance();
        return false;
    }
    if (m_segment.attach(QSharedMemory::ReadWrite)) {
        if (token == LivenessToken::State::Acquired) {
            setByte(0); // the segment of an instance that died: take it over
            return true;
        }
        setByte(1);
        m_segment.detach();
        return false;
    }
    if (m_segment.create(1, QSharedMemory::ReadWrite))
        return true;
    if (m_segment.error() == QSharedMemory::AlreadyExists) {
        // A create lost to a start at the same moment is a second start.
        if (token != LivenessToken::State::Acquired) {
            askRunningInstance();
            return false;
        }
        // With the token held, the segment is a dead instance's whose key file had gone (a cleaned
        // temporary folder, or a new key file on a dead one's inode): the create made the key file
        // again, so take the segment over. Running without it would leave later starts setting the
        // byte of a segment nobody holds, which their detach then removes.
        if (m_segment.attach(QSharedMemory::ReadWrite)) {
            setByte(0);
            return true;
        }
    }
    // Otherwise (another user's segment under the same key, no IPC at all) the instance runs without
    // the segment.
    return true;
}

void SingleInstance::setByte(char value) {
    if (!m_segment.lock())
        return;
    if (m_segment.size() > 0)
        *static_cast<char*>(m_segment.data()) = value;
    m_segment.unlock();
}

void SingleInstance::askRunningInstance() {
    if (!m_segment.attach(QSharedMemory::ReadWrite))
        return; // it has not made its segment yet, or runs without one
    setByte(1);
    m_segment.detach();
}
