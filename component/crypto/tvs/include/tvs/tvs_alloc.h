// Memory of the signature core: blocks of the process's general-purpose heap, released with free().
#pragma once

#include <cstddef>

// A block of `size` bytes, or null when the size is 0 or the heap is exhausted.
void* TvsAlloc(std::size_t size);
// A zero-filled block, as TvsAlloc.
void* TvsAllocZero(std::size_t size);
// Releases a block of TvsAlloc (null: nothing).
void TvsFree(void* block);
// Overwrites `size` bytes with zeros in a way the compiler keeps.
void TvsWipe(void* block, std::size_t size);
