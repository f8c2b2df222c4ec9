#include "tvs/tvs_alloc.h"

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
