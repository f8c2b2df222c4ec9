#include "rtl/object_impl.h"

namespace oru::detail {

namespace {
// Internal linkage and hidden code: each module that links the framework has a count of its own.
std::atomic<std::int32_t> g_live_objects{0};
} // namespace

void AddLiveObject() noexcept {
    g_live_objects.fetch_add(1, std::memory_order_relaxed);
}
void RemoveLiveObject() noexcept {
    g_live_objects.fetch_sub(1, std::memory_order_relaxed);
}
std::int32_t LiveObjects() noexcept {
    return g_live_objects.load(std::memory_order_relaxed);
}

} // namespace oru::detail
