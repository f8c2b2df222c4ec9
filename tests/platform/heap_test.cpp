#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

// Under AddressSanitizer an impossible allocation must answer null, as the C library's malloc does,
// rather than end the process.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

TEST(PlatformHeap, BlocksForEverySizeIncludingZero) {
    void* empty = platform::heap_alloc(0);
    void* other = platform::heap_alloc(0);
    EXPECT_NE(empty, nullptr);
    EXPECT_NE(empty, other);
    void* block = platform::heap_alloc(64);
    std::memset(block, 0xAB, 64);
    platform::heap_free(block);
    platform::heap_free(empty);
    platform::heap_free(other);
    platform::heap_free(nullptr);
}

TEST(PlatformHeap, ExhaustionThrowsBadAlloc) {
    EXPECT_THROW(platform::heap_alloc(SIZE_MAX / 2), std::bad_alloc);
}

} // namespace
