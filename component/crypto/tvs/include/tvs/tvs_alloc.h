// Memory of the signature core: blocks of the process's general-purpose heap, released with free().
#pragma once

#include <cstddef>
#include <cstdint>

// A block of `size` bytes, or null when the size is 0 or the heap is exhausted.
void* TvsAlloc(std::size_t size);
// A zero-filled block, as TvsAlloc.
void* TvsAllocZero(std::size_t size);
// Releases a block of TvsAlloc (null: nothing).
void TvsFree(void* block);
// Grows a block of TvsAlloc (or null) holding `*capacity` elements of `element_size` bytes so that it
// holds at least `needed`, keeping its bytes: to `needed`, to twice the capacity or to `minimum`,
// whichever is most, so that growing one element at a time copies in linear time. True at once when
// the capacity suffices; false, with the block and the capacity as they were, when the size does not
// fit or the heap is exhausted.
bool TvsGrow(void** block, std::uint64_t* capacity, std::uint64_t needed, std::size_t element_size,
             std::uint64_t minimum = 1);
// The same for an array whose capacity is counted in `Count` (at most its largest value).
template <typename T, typename Count>
bool TvsGrowArray(T** array, Count* capacity, std::uint64_t needed, std::uint64_t minimum = 1) {
    constexpr std::uint64_t largest = static_cast<Count>(~Count{0});
    if (needed > largest)
        return false;
    std::uint64_t wide = *capacity;
    void* block = *array;
    if (!TvsGrow(&block, &wide, needed, sizeof(T), minimum))
        return false;
    *array = static_cast<T*>(block);
    *capacity = static_cast<Count>(wide < largest ? wide : largest);
    return true;
}
// Overwrites `size` bytes with zeros in a way the compiler keeps.
void TvsWipe(void* block, std::size_t size);
