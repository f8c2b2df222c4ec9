/*
 * Routes blocks through the given allocator or, when it is null, the platform heap; a block must
 * therefore be freed with the same allocator argument that made it.
 */
#include "rtl/memory.h"

#include "platform/heap.h"

#include <new>

namespace oru::detail {

void* AllocateBlock(IAllocator* allocator, std::size_t bytes) {
    if (!allocator)
        return platform::heap_alloc(bytes);
    void* block = allocator->Alloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void FreeBlock(IAllocator* allocator, void* block) noexcept {
    if (!block)
        return;
    if (allocator)
        allocator->Free(block);
    else
        platform::heap_free(block);
}

} // namespace oru::detail
