/*
 * A reader-writer lock whose ownership is handed over by the thread that unlocks. The state,
 * guarded by the critical section, is -1 for a writer, 0 when free, or the number of readers.
 * Threads that cannot enter count themselves as waiting, leave the section and block on a
 * semaphore.
 */
#include "system/sync/lock_traits.h"

#include "rtl/exceptions.h"
#include "rtl/result_code.h"

namespace oru::detail {

namespace {

constexpr std::int32_t semaphore_maximum = 0x7fffffff;
constexpr const char* source_path = "oru/system/sync/lock_traits";
constexpr std::int32_t wait_failure_line = 59;

void Wait(platform::semaphore& semaphore) {
    if (const std::uint32_t error = semaphore.wait())
        throw ResultCodeException(source_path, wait_failure_line, ResultFromWin32Error(error));
}

} // namespace

ReaderWriterLock::ReaderWriterLock() noexcept
    : m_readers(0, semaphore_maximum)
    , m_writers(0, semaphore_maximum) {}

void ReaderWriterLock::LockShared() {
    {
        CriticalSectionLock lock(m_section);
        // New readers queue behind a waiting writer, so a thread that already reads must not lock
        // again: both would wait for each other.
        if (m_state >= 0 && m_waiting_writers == 0) {
            ++m_state;
            return;
        }
        ++m_waiting_readers;
    }
    Wait(m_readers); // the releasing thread has counted this reader in already
}

void ReaderWriterLock::LockExclusive() {
    {
        CriticalSectionLock lock(m_section);
        if (m_state == 0) {
            m_state = -1;
            return;
        }
        ++m_waiting_writers;
    }
    Wait(m_writers); // the releasing thread has set the state to -1 for this writer
}

void ReaderWriterLock::Unlock() noexcept {
    // Serves both kinds of lock; the sign of the state tells which one is released.
    CriticalSectionLock lock(m_section);
    if (m_state < 0)
        m_state = 0;
    else if (m_state > 0)
        --m_state;
    if (m_state != 0)
        return;
    if (m_waiting_writers > 0) {
        m_state = -1;
        --m_waiting_writers;
        m_writers.release(1);
    } else if (m_waiting_readers > 0) {
        // All waiting readers enter together: with 3 waiting, the state becomes 3 and the
        // semaphore gets 3 releases. One that has not yet begun its wait still finds its release
        // there.
        m_state = m_waiting_readers;
        m_waiting_readers = 0;
        m_readers.release(m_state);
    }
}

} // namespace oru::detail
