#include "platform/heap.h"

#include <cstdlib>
#include <new>

namespace platform {

void* heap_alloc(std::size_t size) {
    // malloc(0) may answer null on some C libraries; one byte keeps "a block for every call".
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void heap_free(void* block) noexcept {
    std::free(block);
}

} // namespace platform
