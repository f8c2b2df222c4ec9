/*
 * Hands each thread its own lazily made buffer, which lives until that thread ends.
 */
#include "read_buffer.h"

#include <memory>

namespace updater_engine {

ReadBuffer ThreadReadBuffer() {
    constexpr std::size_t size = 1 << 20;
    thread_local const std::unique_ptr<char[]> buffer(new char[size]); // default-initialised: not cleared
    return {buffer.get(), size};
}

} // namespace updater_engine
