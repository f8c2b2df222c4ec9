// The process heap: the stand-in for HeapAlloc and HeapFree on the process heap.
#pragma once

#include <cstddef>

namespace platform {

// A block of `size` bytes from the process heap (malloc). A size of 0 still gives a block of its own.
// Throws std::bad_alloc when no memory is left.
void* heap_alloc(std::size_t size);

// Returns a block of heap_alloc to the process heap; null does nothing.
void heap_free(void* block) noexcept;

} // namespace platform
