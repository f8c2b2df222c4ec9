/*
 * Keeps the semaphore's count under its mutex; release adds units and wakes waiters, which each
 * take one.
 */
#include "platform/sync.h"

#include "platform/errors.h"

namespace platform {

namespace {
constexpr std::uint32_t error_too_many_posts = 298;
}

std::uint32_t semaphore::release(std::int32_t count) noexcept {
    if (count < 1)
        return error_invalid_parameter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Subtracting avoids an overflow of the sum: with 3 of 5 units present, releasing 3 fails
        // as 3 > 2.
        if (count > m_maximum - m_count)
            return error_too_many_posts;
        m_count += count;
    }
    if (count == 1)
        m_available.notify_one();
    else
        m_available.notify_all();
    return error_success;
}

std::uint32_t semaphore::wait() noexcept {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_available.wait(lock, [this] { return m_count > 0; });
    --m_count;
    return error_success;
}

} // namespace platform
