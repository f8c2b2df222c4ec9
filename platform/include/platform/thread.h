// The calling thread's identity: the stand-in for GetCurrentThreadId.
#pragma once

#include <cstdint>

namespace platform {

// The kernel's id of the calling thread (gettid), as the 32-bit thread id that traces print.
std::uint32_t current_thread_id() noexcept;

} // namespace platform
