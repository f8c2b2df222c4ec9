/*
 * Heap helpers over the C allocator, with a wipe for memory and a growth routine for arrays; a
 * request for zero bytes yields null, so null alone does not mean exhaustion.
 */
#include "tvs/tvs_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void* TvsAlloc(std::size_t size) {
    return size == 0 ? nullptr : std::malloc(size);
}

void* TvsAllocZero(std::size_t size) {
    return size == 0 ? nullptr : std::calloc(1, size);
}

void TvsFree(void* block) {
    std::free(block);
}

void TvsWipe(void* block, std::size_t size) {
    if (!block || size == 0)
        return;
    // A volatile pointer keeps the stores: the block is usually released right after.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(block);
    while (size--)
        *p++ = 0;
}

// Capacities count elements. Growth at least doubles: capacity 8 with 9 needed becomes 16. On
// failure block and capacity keep their old values, so the caller still owns the old block.
bool TvsGrow(void** block, std::uint64_t* capacity, std::uint64_t needed, std::size_t element_size,
             std::uint64_t minimum) {
    if (needed <= *capacity)
        return true;
    const std::uint64_t doubled = *capacity > UINT64_MAX / 2 ? UINT64_MAX : *capacity * 2;
    std::uint64_t grown = doubled > needed ? doubled : needed;
    if (grown < minimum)
        grown = minimum;
    if (element_size == 0 || grown > SIZE_MAX / element_size)
        return false;
    void* p = std::realloc(*block, static_cast<std::size_t>(grown * element_size));
    if (!p)
        return false;
    *block = p;
    *capacity = grown;
    return true;
}
