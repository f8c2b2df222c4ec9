/*
 * Tests a vector that can draw its storage from a given allocator: when it grows and to what
 * capacity, how elements are moved, copied and destroyed, and how failures are reported. resize
 * answers with a result code, while construction and append throw. Tracked counts its live
 * instances in static members that several tests share, so such a test must destroy its elements
 * and set copies_until_throw back to 0 before it ends.
 */
#include "rtl/vector.h"

#include "rtl/string.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using oru::types::vector_t;
using oru_test::CountingAllocator;

// A record that counts its live instances and can be told to throw on its n-th copy.
struct Tracked {
    static int live;
    static int copies_until_throw; // 0: never
    int value = 0;

    Tracked() { ++live; }
    explicit Tracked(int v)
        : value(v) {
        ++live;
    }
    // Moving a Tracked runs this as well, because declaring a copy constructor and a destructor
    // leaves the class without a move constructor.
    Tracked(const Tracked& other)
        : value(other.value) {
        // Throws before live is raised: an object whose constructor throws gets no destructor
        // call, so counting it would leave live one too high. With the countdown at 3, two copies
        // succeed and the third throws.
        if (copies_until_throw > 0 && --copies_until_throw == 0)
            throw std::runtime_error("copy");
        ++live;
    }
    ~Tracked() { --live; }
};
int Tracked::live = 0;
int Tracked::copies_until_throw = 0;

struct Record152 {
    char bytes[152];
};

// Larger than the vector's 32-bit byte limit: no count of it fits, so the first append must fail.
struct Oversized {
    char bytes[0x100000000];
};

TEST(FrameworkVector, EmptyVectorIsFourZeroWords) {
    const vector_t<int> v;
    static_assert(sizeof(vector_t<int>) == 4 * sizeof(void*));
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.allocator(), nullptr);
    // The byte size must fit in 32 bits: 28,256,363 records of 152 bytes take 4,294,967,176 bytes,
    // and one more would pass 4,294,967,295.
    EXPECT_EQ(vector_t<Record152>::max_count, 28'256'363u);
}

TEST(FrameworkVector, GrowthReservesByTheCountRule) {
    struct Case {
        std::uint32_t count; // elements held, capacity exactly that
        std::uint32_t added;
        std::uint32_t expected_capacity;
    };
    // The cases agree with taking the largest of the needed count, twice the old capacity and 4: 8
    // + 1 gives 16, 3 + 10 gives 13 and 0 + 1 gives 4.
    const Case cases[] = {{0, 1, 4}, {3, 10, 13}, {8, 1, 16}, {2, 1, 4}, {5, 1, 10}, {0, 9, 9}};
    for (const auto& c : cases) {
        // Reserves exactly count places, so the filling loop causes no growth and the capacity
        // checked at the end comes from one step.
        vector_t<int> v(oru::reserve_tag, c.count);
        for (std::uint32_t i = 0; i < c.count; ++i)
            v.push_back(static_cast<int>(i));
        ASSERT_EQ(v.capacity(), c.count);
        // Appending and resizing take different calls but have to follow the same growth rule.
        if (c.added == 1)
            v.push_back(-1);
        else
            ASSERT_EQ(v.resize(c.count + c.added), 0);
        EXPECT_EQ(v.capacity(), c.expected_capacity) << c.count << " + " << c.added;
        EXPECT_EQ(v.size(), c.count + c.added);
        for (std::uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(v[i], static_cast<int>(i));
    }
}

TEST(FrameworkVector, ElementsMoveOverAndTheOldBlockIsFreedThroughTheAllocator) {
    CountingAllocator a;
    {
        vector_t<oru::string_t> v(&a);
        for (int i = 0; i < 8; ++i)
            v.push_back(oru::string_t(std::to_string(i).append(20, '#').c_str()));
        EXPECT_EQ(a.allocs, 2); // 4, then 8
        // The argument lies in the block being replaced, so it has to be copied before the old
        // elements are moved from; otherwise back() would not read as the first string.
        v.push_back(v[0]);      // an element of the vector itself, while growth moves them all
        EXPECT_EQ(a.allocs, 3);
        EXPECT_EQ(a.live_blocks(), 1);
        EXPECT_EQ(v.capacity(), 16u);
        EXPECT_EQ(std::string(v[7].c_str()), "7" + std::string(20, '#'));
        EXPECT_EQ(std::string(v.back().c_str()), "0" + std::string(20, '#'));
    }
    EXPECT_EQ(a.live_blocks(), 0);
    // Any reference the vector took on the allocator has been given back, leaving the test's own.
    EXPECT_EQ(a.refs, 1);
}

TEST(FrameworkVector, ResizeDownDestroysExactlyTheElementsBehindTheNewEnd) {
    {
        vector_t<Tracked> v;
        for (int i = 0; i < 6; ++i)
            v.emplace_back(i);
        ASSERT_EQ(Tracked::live, 6);
        EXPECT_EQ(v.resize(2), 0);
        EXPECT_EQ(Tracked::live, 2);
        EXPECT_EQ(v[1].value, 1);
        // Three elements are default-constructed behind the two that stayed, hence the value 0 at
        // index 4.
        EXPECT_EQ(v.resize(5), 0); // within the spare room
        EXPECT_EQ(Tracked::live, 5);
        EXPECT_EQ(v[4].value, 0);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(FrameworkVector, ResizeAnswersOutOfMemoryForFailuresAndLeavesTheVectorUnchanged) {
    CountingAllocator a;
    vector_t<Record152> v(&a);
    ASSERT_EQ(v.resize(3), 0);
    // One record above the limit is refused by count, before the allocator matters.
    EXPECT_EQ(v.resize(std::size_t{vector_t<Record152>::max_count} + 1), oru::codes::out_of_memory);
    a.fail = true;
    // 100 records are within the limit but need a new block, so this call reaches the failing
    // allocator. The three old records have to survive.
    EXPECT_EQ(v.resize(100), oru::codes::out_of_memory);
    EXPECT_EQ(v.size(), 3u);
    a.fail = false;
}

TEST(FrameworkVector, OverLongVectorsThrowLengthErrors) {
    try {
        vector_t<Record152> v(oru::reserve_tag, std::size_t{vector_t<Record152>::max_count} + 1);
        ADD_FAILURE();
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "construct");
    }
    vector_t<Oversized> none;
    try {
        none.emplace_back();
        ADD_FAILURE();
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vector::append");
    }
    EXPECT_TRUE(none.empty());
    vector_t<Record152> v;
    v.push_back({});
    v.emplace_back();
    // The excess that makes the constructor throw is answered here with a code, and the two
    // records stay.
    EXPECT_EQ(v.resize(std::size_t{vector_t<Record152>::max_count} + 5), oru::codes::out_of_memory);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_THROW(v.at(2), std::out_of_range);
}

TEST(FrameworkVector, CopyHasExactCapacityAndUnwindsWhenAnElementThrows) {
    vector_t<Tracked> v;
    for (int i = 0; i < 5; ++i)
        v.emplace_back(i);
    {
        const vector_t<Tracked> copy(v);
        // The source grew from 4 to 8 places for its five elements; the copy takes only the 5 it
        // needs.
        EXPECT_EQ(copy.capacity(), 5u);
        EXPECT_EQ(copy[4].value, 4);
    }
    // The third element copy throws, so the new vector must destroy the two it already built. live
    // then stays at 5, the elements of v.
    Tracked::copies_until_throw = 3;
    EXPECT_THROW(vector_t<Tracked>{v}, std::runtime_error);
    Tracked::copies_until_throw = 0;
    EXPECT_EQ(Tracked::live, 5);
}

TEST(FrameworkVector, NestedVectorsOfRecordsCopyDeep) {
    struct Entry {
        oru::string_t name;
        vector_t<std::uint32_t> classes;
    };
    vector_t<Entry> entries;
    entries.push_back({oru::string_t("3520p1"), {}});
    entries[0].classes.push_back(1);
    vector_t<Entry> copy;
    copy.assign(entries.begin(), entries.end());
    // Changes the source after the copy: the copy still reads 1 because its inner vector has
    // storage of its own.
    entries[0].classes[0] = 7;
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(std::string(copy[0].name.c_str()), "3520p1");
    EXPECT_EQ(copy[0].classes[0], 1u);
}

} // namespace
