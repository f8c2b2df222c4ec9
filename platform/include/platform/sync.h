// Locks: the stand-ins for critical sections and semaphores.
//
// A critical section is recursive (the owning thread may enter it again) and is a std::recursive_mutex,
// so std::lock_guard works on it. A semaphore is a count guarded by a mutex with a condition variable:
// wait takes one unit (blocking while the count is 0), release adds units up to the maximum.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

using critical_section = std::recursive_mutex;

class semaphore {
public:
    semaphore(std::int32_t initial, std::int32_t maximum) noexcept
        : m_count(initial)
        , m_maximum(maximum) {}
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;

    // Adds `count` units and wakes that many waiters; error_too_many_posts (the count stays) when the
    // maximum would be passed, error_invalid_parameter for a count below 1.
    std::uint32_t release(std::int32_t count) noexcept;
    // Takes one unit, waiting while there is none; 0.
    std::uint32_t wait() noexcept;

private:
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::int32_t m_count;
    std::int32_t m_maximum;
};

} // namespace platform
