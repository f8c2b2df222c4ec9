// The framework's locks: the critical section (recursive) and the reader-writer lock that guards the
// service locator's tables.
//
// The reader-writer lock favours writers: a reader waits while a writer holds the lock or waits for
// it; when the lock becomes free a waiting writer goes first, otherwise every waiting reader is let in
// at once. Its state is the number of readers holding it, -1 while a writer holds it, 0 when free. A
// failed wait throws oru::ResultCodeException (source "oru/system/sync/lock_traits", line 59) with
// 0x80010106 "Wait abandoned" or the platform error's code.
#pragma once

#include "platform/sync.h"

#include <cstdint>
#include <mutex>

namespace oru::detail {

using CriticalSection = platform::critical_section;
using CriticalSectionLock = std::lock_guard<CriticalSection>;

class ReaderWriterLock {
public:
    ReaderWriterLock() noexcept;
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    void LockShared();
    void LockExclusive();
    // Gives back the shared or exclusive hold of the calling thread.
    void Unlock() noexcept;

private:
    CriticalSection m_section;
    platform::semaphore m_readers;
    platform::semaphore m_writers;
    std::int32_t m_waiting_readers = 0;
    std::int32_t m_waiting_writers = 0;
    std::int32_t m_state = 0;
};

// Scoped holds of a ReaderWriterLock.
class SharedLock {
public:
    explicit SharedLock(ReaderWriterLock& lock)
        : m_lock(lock) {
        m_lock.LockShared();
    }
    ~SharedLock() { m_lock.Unlock(); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    ReaderWriterLock& m_lock;
};

class ExclusiveLock {
public:
    explicit ExclusiveLock(ReaderWriterLock& lock)
        : m_lock(lock) {
        m_lock.LockExclusive();
    }
    ~ExclusiveLock() { m_lock.Unlock(); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    ReaderWriterLock& m_lock;
};

} // namespace oru::detail
