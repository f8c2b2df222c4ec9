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
    // A create lost to a start at the same moment is a second start. Otherwise (another user's segment
    // under the same key, no IPC at all) the instance runs without the segment.
    if (m_segment.error() == QSharedMemory::AlreadyExists && token != LivenessToken::State::Acquired) {
        askRunningInstance();
        return false;
    }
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
