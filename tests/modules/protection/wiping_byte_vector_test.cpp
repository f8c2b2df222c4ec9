// The wiping byte vector: no block it held goes back to its allocator with a non-zero byte, whichever
// way the block is left; growth and the length limit.
#include "checking_allocator.h"
#include "wiping_byte_vector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using crypto_utils::wiping_byte_vector_t;
using protection_test::CheckingAllocator;

// None of the nine bytes is zero, so any byte that was not wiped shows up when its block is freed.
const std::uint8_t secret[] = {'s', 'e', 'c', 'r', 'e', 't', '!', 0x7F, 0xFF};

// A vector on the checking allocator holding the secret bytes.
oru::types::vector_t<std::uint8_t> SecretOn(CheckingAllocator& allocator) {
    // The vector keeps using this allocator after it is returned, so the allocator must outlive it
    // and whatever takes over its block.
    oru::types::vector_t<std::uint8_t> bytes(&allocator);
    bytes.assign(std::begin(secret), std::end(secret));
    return bytes;
}

TEST(WipingByteVector, EveryBlockIsZeroWhenItIsFreed) {
    struct Case {
        const char* name;
        std::function<void(wiping_byte_vector_t&, CheckingAllocator&)> leave;
        int frees;
    };
    // The counts include the final destruction. Growth, assign and take each free the old block
    // and later the new one, and assign does so even though three bytes would fit the old block.
    // Clear and shrink involve a single block; after shrinking to 2, the seven bytes beyond the
    // new size must be zero as well.
    const std::vector<Case> cases = {
        {"destruction", [](wiping_byte_vector_t&, CheckingAllocator&) {}, 1},
        {"growth", [](wiping_byte_vector_t& v, CheckingAllocator&) { v.resize(1000); }, 2},
        {"assign", [](wiping_byte_vector_t& v, CheckingAllocator&) { v.assign(secret, secret + 3); }, 2},
        {"take", [](wiping_byte_vector_t& v, CheckingAllocator& a) { v.take(SecretOn(a)); }, 2},
        {"clear", [](wiping_byte_vector_t& v, CheckingAllocator&) { v.clear(); }, 1},
        {"shrink", [](wiping_byte_vector_t& v, CheckingAllocator&) { v.resize(2); }, 1},
    };
    for (const Case& c : cases) {
        // Declared outside the inner block so that the counters can be read after the vector is
        // gone.
        CheckingAllocator allocator;
        {
            wiping_byte_vector_t v;
            v.take(SecretOn(allocator));
            c.leave(v, allocator);
        }
        EXPECT_EQ(allocator.frees, c.frees) << c.name;
        EXPECT_EQ(allocator.dirty_frees, 0) << c.name;
        EXPECT_TRUE(allocator.blocks.empty()) << c.name;
        // Every reference the vectors took on the allocator has been given back.
        EXPECT_EQ(allocator.refs, 1) << c.name;
    }
}

TEST(WipingByteVector, GrowsToTwiceTheSizeOrWhatIsNeededAndKeepsTheBytes) {
    wiping_byte_vector_t v(secret, secret + 3);
    // The new capacity is the larger of twice the old size and the size asked for: max(6, 4) = 6
    // here, then max(8, 20) = 20.
    v.resize(4);
    EXPECT_EQ(v.capacity(), 6u); // twice 3
    v.resize(20);
    EXPECT_EQ(v.capacity(), 20u); // more than twice 4
    EXPECT_EQ(v.size(), 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(v.begin(), v.begin() + 3),
              std::vector<std::uint8_t>(secret, secret + 3));
    // Bytes added by resize are zero.
    EXPECT_EQ(v.data()[19], 0);
    wiping_byte_vector_t small;
    small.resize(1);
    // Growth from empty starts at four bytes, even though only one was asked for.
    EXPECT_EQ(small.capacity(), 4u);
}

TEST(WipingByteVector, RefusesASizeBeyondTheFrameworkVector) {
    wiping_byte_vector_t v(secret, secret + 3);
    try {
        // The cast comes before the addition so that the sum is computed as std::size_t:
        // 0x100000000 with 64 bits, one more than a 32-bit length can hold.
        v.resize(std::size_t{0xFFFFFFFFu} + 1);
        FAIL() << "no length error";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vector::append");
    }
    // The failed resize leaves the vector as it was.
    EXPECT_EQ(v.size(), 3u);
}

TEST(WipingByteVector, ReleaseHandsTheBlockOutUntouched) {
    CheckingAllocator allocator;
    wiping_byte_vector_t v;
    v.take(SecretOn(allocator));
    // Release gives up ownership without wiping, so the secret is still readable in the block and
    // is no longer under the wiping vector's control.
    oru::types::vector_t<std::uint8_t> out = v.release();
    EXPECT_TRUE(v.empty());
    ASSERT_EQ(out.size(), sizeof secret);
    EXPECT_EQ(out[0], 's');
}

} // namespace
