// A manual-reset event, the stand-in for an event object: created unsignalled; once set, every wait
// returns at once until it is reset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class manual_reset_event {
public:
    manual_reset_event() = default;
    manual_reset_event(const manual_reset_event&) = delete;
    manual_reset_event& operator=(const manual_reset_event&) = delete;

    void set() noexcept {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set = true;
        }
        m_changed.notify_all();
    }
    void reset() noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = false;
    }
    // True when the event is set within `timeout_ms` milliseconds, false on a time-out.
    bool wait_for(std::uint32_t timeout_ms) noexcept {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

} // namespace platform
