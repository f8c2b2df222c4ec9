/*
 * Pins down the visible behaviour of two string types, one of 16-bit units and one of bytes: when
 * text lives inside the object, when it moves to an allocator's block, and how capacity grows.
 * Several tests let their strings die in an inner scope and then check that the counting allocator
 * got its blocks and references back. Others feed a string its own text, or force length and
 * allocation failures, and check that the text survives.
 */
#include "rtl/string.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using oru::string_t;
using oru::wstring_t;
using oru_test::Ascii;
using oru_test::CountingAllocator;

// Both types have 16 bytes of room inside the object, terminator included: (7 + 1) units of 2
// bytes, or (15 + 1) single bytes. A string made without an allocator reports a null one.
TEST(FrameworkString, EmptyStringIsInPlaceAndTerminated) {
    const wstring_t w;
    const string_t n;
    EXPECT_TRUE(w.in_place());
    EXPECT_EQ(w.capacity(), 7u);
    EXPECT_EQ(w.c_str()[0], 0);
    EXPECT_EQ(n.capacity(), 15u);
    EXPECT_EQ(n.c_str()[0], 0);
    EXPECT_EQ(w.allocator(), nullptr);
}

TEST(FrameworkString, ShortTextsStayInPlaceAndTheNextUnitAllocatesTwiceTheRoom) {
    CountingAllocator alloc;
    {
        wstring_t w(&alloc);
        for (int i = 0; i < 7; ++i)
            w.append(u'a');
        EXPECT_TRUE(w.in_place());
        EXPECT_EQ(alloc.allocs, 0);
        w.append(u'b');
        EXPECT_FALSE(w.in_place());
        EXPECT_EQ(w.capacity(), 14u);
        ASSERT_EQ(alloc.sizes.size(), 1u);
        EXPECT_EQ(alloc.sizes[0], 30u); // (14 + 1) units of 2 bytes
        EXPECT_EQ(Ascii(w), "aaaaaaab");
        EXPECT_EQ(w.c_str()[8], 0);

        string_t n(&alloc);
        n.append("0123456789abcde");
        EXPECT_TRUE(n.in_place());
        n.append('f');
        EXPECT_EQ(n.capacity(), 30u);
        EXPECT_EQ(alloc.sizes.back(), 31u);
        // One reference is the allocator's own and each living string holds one, so both strings
        // must be gone before the count can return to 1.
        EXPECT_EQ(alloc.refs, 3);
    }
    EXPECT_EQ(alloc.live_blocks(), 0);
    EXPECT_EQ(alloc.refs, 1);
}

// Growth comes at the 16th, 31st, 61st and 121st append, each time the capacity is full; 240 then
// holds all 200 bytes.
TEST(FrameworkString, GrowthAtLeastDoublesTheCapacity) {
    string_t s;
    std::vector<std::uint32_t> capacities{s.capacity()};
    for (int i = 0; i < 200; ++i) {
        s.append('x');
        if (s.capacity() != capacities.back())
            capacities.push_back(s.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{15, 30, 60, 120, 240}));
    EXPECT_EQ(std::string(s.c_str()), std::string(200, 'x'));
}

// The source pointer lies in the string's own buffer, which growth replaces, so the units must be
// copied before the old storage is given up. The lengths 3, 7, 14 and 28 double: 6 still fits the
// 7 in-place units, while 14 does not.
TEST(FrameworkString, AppendingItsOwnTextDoublesIt) {
    struct Case {
        const char16_t* text;
    };
    const Case cases[] = {{u"abc"}, {u"abcdefg"}, {u"abcdefghijklmn"}, {u"0123456789012345678901234567"}};
    for (const auto& c : cases) {
        wstring_t s(c.text);
        const std::u16string expected = std::u16string(c.text) + c.text;
        s.append(s.data(), s.size()); // reallocates for all but the first case
        EXPECT_EQ(std::u16string(s.c_str()), expected);
        EXPECT_EQ(s.size(), expected.size());
    }
}

// Making room shifts the tail, and the source may lie in it. In the first case "cde" has to be
// inserted before itself, giving "cdeabcdef"; in the last, the source straddles position 1 and the
// result must be "aabb".
TEST(FrameworkString, InsertingAPieceOfItselfEqualsInsertingACopy) {
    struct Case {
        const char* text;
        std::uint32_t position, from, count;
    };
    const Case cases[] = {
        {"abcdef", 0, 2, 3},
        {"abcdef", 6, 0, 6},
        {"abcdefghijklmno", 3, 5, 10},
        {"abcdefghijklmnopqrstuvwxyz", 26, 1, 20},
        {"ab", 1, 0, 2},
    };
    for (const auto& c : cases) {
        string_t self(c.text);
        self.insert(c.position, self.data() + c.from, c.count);
        std::string expected(c.text);
        expected.insert(c.position, std::string(c.text).substr(c.from, c.count));
        EXPECT_EQ(std::string(self.c_str()), expected) << c.text;
        EXPECT_EQ(self.size(), expected.size());
    }
}

TEST(FrameworkString, InsertAndPrependPlaceTextAtThePosition) {
    wstring_t s(u"world");
    s.prepend(u"hello ");
    EXPECT_EQ(std::u16string(s.c_str()), u"hello world");
    s.insert(5, u",", 1);
    EXPECT_EQ(std::u16string(s.c_str()), u"hello, world");
    EXPECT_THROW(s.insert(100, u"x", 1), std::out_of_range);
}

// The target drops its reference to B and takes one to A, so A counts itself, source and target,
// which makes 3. The 16 units do not fit in place, so the text needs a block from A.
TEST(FrameworkString, AssignmentAcrossAllocatorsTakesTheSourcesAllocator) {
    CountingAllocator a, b;
    {
        wstring_t source(u"from allocator A", &a);
        wstring_t target(u"B", &b);
        target = source;
        EXPECT_EQ(target.allocator(), &a);
        EXPECT_EQ(std::u16string(target.c_str()), u"from allocator A");
        EXPECT_EQ(b.refs, 1); // the target let B go
        EXPECT_EQ(a.refs, 3);
    }
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(a.live_blocks(), 0);
    EXPECT_EQ(b.live_blocks(), 0);
}

// The 26-byte text fits the block made for 36 bytes, so the block is reused and the data pointer
// does not change.
TEST(FrameworkString, AssignmentOnTheSameAllocatorKeepsALargeEnoughBlock) {
    CountingAllocator a;
    {
        string_t target("a text that needs a block of its own", &a);
        const char* block = target.data();
        const string_t shorter("a shorter text, still long", &a);
        target = shorter;
        EXPECT_EQ(target.data(), block);
        EXPECT_EQ(std::string(target.c_str()), "a shorter text, still long");

        string_t small("tiny", &a);
        small = shorter; // grows
        EXPECT_EQ(std::string(small.c_str()), "a shorter text, still long");
        small.assign(small);
        EXPECT_EQ(std::string(small.c_str()), "a shorter text, still long");
    }
    EXPECT_EQ(a.live_blocks(), 0);
    EXPECT_EQ(a.refs, 1);
}

// In-place text is addressed inside its own object, so merely exchanging pointers would leave a
// string pointing into the other one. In-place units have to be copied across, while a block
// changes hands by pointer and its allocator goes with it.
TEST(FrameworkString, SwapKeepsEachDataPointerOnItsOwnObject) {
    CountingAllocator a;
    wstring_t in_place(u"short");
    wstring_t on_heap(u"a longer text on the heap", &a);
    const char16_t* block = on_heap.data();
    in_place.swap(on_heap);
    EXPECT_EQ(in_place.data(), block);
    EXPECT_EQ(in_place.allocator(), &a);
    EXPECT_TRUE(on_heap.in_place());
    EXPECT_EQ(on_heap.allocator(), nullptr);
    EXPECT_EQ(std::u16string(on_heap.c_str()), u"short");
    EXPECT_EQ(std::u16string(in_place.c_str()), u"a longer text on the heap");

    wstring_t other(u"other");
    other.swap(on_heap); // both in place
    EXPECT_TRUE(other.in_place());
    EXPECT_TRUE(on_heap.in_place());
    EXPECT_EQ(std::u16string(other.c_str()), u"short");
    EXPECT_EQ(std::u16string(on_heap.c_str()), u"other");
}

// A block moves by pointer, without a copy. The source falls back to its in-place room and keeps
// its own reference to the allocator, so the count is 3: the allocator itself, source and moved.
TEST(FrameworkString, MoveTakesTheBlockAndLeavesTheSourceEmptyWithItsAllocator) {
    CountingAllocator a;
    {
        string_t source("a text long enough for a block", &a);
        const char* block = source.data();
        string_t moved(std::move(source));
        EXPECT_EQ(moved.data(), block);
        EXPECT_EQ(moved.allocator(), &a);
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(source.in_place());
        EXPECT_EQ(source.capacity(), 15u);
        EXPECT_EQ(source.allocator(), &a);
        EXPECT_EQ(a.refs, 3);

        string_t short_source("short", &a);
        string_t short_moved(std::move(short_source));
        EXPECT_TRUE(short_moved.in_place());
        EXPECT_EQ(std::string(short_moved.c_str()), "short");
        EXPECT_TRUE(short_source.empty()); // in-place text is copied, and the source still emptied
        EXPECT_EQ(short_source.c_str()[0], '\0');
        EXPECT_TRUE(short_source.in_place());
        EXPECT_EQ(short_source.allocator(), &a);
    }
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(a.live_blocks(), 0);
}

// The limit applies to the total: 2 units present plus 0x7FFFFFFF - 2 extra make 0x7FFFFFFF, which
// the wide string refuses. The message is compared as well, since it tells which check fired;
// resize, for one, reports that of reserve_extra.
TEST(FrameworkString, OverLongRequestsThrowLengthErrorsAndLeaveTheStringUnchanged) {
    struct Case {
        const char* name;
        void (*run)();
        const char* what;
    };
    const Case cases[] = {
        {"wide reserve_extra", [] { wstring_t(u"ab").reserve_extra(nullptr, 0x7FFFFFFF - 2); },
         "oru::basic_string_t::reserve_extra()"},
        {"narrow reserve_extra", [] { string_t("ab").reserve_extra(nullptr, 0xFFFFFFFE - 2); },
         "oru::basic_string_t::reserve_extra()"},
        {"resize_extra_at", [] { string_t("ab").resize_extra_at(nullptr, 0x7FFFFFFF - 2, 0, 0); },
         "oru::basic_string_t::resize_extra_at"},
        {"resize", [] { wstring_t(u"x").resize(0x7FFFFFFF); }, "oru::basic_string_t::reserve_extra()"},
        {"insert of its own units", // the temporary copy refuses the count before reading a unit
         [] {
             wstring_t s(u"ab");
             s.insert(0, s.c_str(), 0x80000000);
         },
         "oru::basic_string_t constructor"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const std::length_error& e) {
            EXPECT_STREQ(e.what(), c.what) << c.name;
        }
    }
    wstring_t s(u"keep");
    EXPECT_THROW(s.reserve_extra(nullptr, 0x7FFFFFFF), std::length_error);
    EXPECT_EQ(std::u16string(s.c_str()), u"keep");
}

// The text fills the 15 in-place bytes exactly, so one more byte needs a block, which is refused
// here. resize_nothrow turns the exceptions into codes: 0xFFFFFFF0 passes the length check and
// fails on memory, while 0xFFFFFFFF already fails on length.
TEST(FrameworkString, FailedAllocationsThrowBadAllocAndLeaveTheStringUnchanged) {
    CountingAllocator a;
    string_t s("fifteen bytes!!", &a);
    a.fail = true;
    EXPECT_THROW(s.append('x'), std::bad_alloc);
    EXPECT_EQ(std::string(s.c_str()), "fifteen bytes!!");
    EXPECT_TRUE(s.in_place());
    EXPECT_THROW(string_t(oru::reserve_tag, 100, &a), std::bad_alloc);
    EXPECT_EQ(s.resize_nothrow(0xFFFFFFF0u), oru::codes::out_of_memory);
    EXPECT_EQ(s.resize_nothrow(0xFFFFFFFFu), oru::codes::unspecified_error); // a length error
    a.fail = false;
    EXPECT_EQ(s.resize_nothrow(3), 0);
    EXPECT_EQ(std::string(s.c_str()), "fif");
}

// Seven wide units fit in place. Forty exceed twice that room, so the capacity is exactly what was
// asked for, and the block takes (40 + 1) * 2 = 82 bytes.
TEST(FrameworkString, ReservingConstructorAllocatesOnlyAboveTheInPlaceRoom) {
    CountingAllocator a;
    {
        const wstring_t small(oru::reserve_tag, 7, &a);
        EXPECT_EQ(a.allocs, 0);
        const wstring_t large(oru::reserve_tag, 40, &a);
        EXPECT_EQ(large.capacity(), 40u);
        EXPECT_EQ(a.sizes.at(0), 82u);
        EXPECT_TRUE(large.empty());
    }
    EXPECT_EQ(a.live_blocks(), 0);
}

TEST(FrameworkString, ResizeFillsOrCuts) {
    wstring_t s(u"abc");
    s.resize(6, u'-');
    EXPECT_EQ(std::u16string(s.c_str()), u"abc---");
    s.resize(2);
    EXPECT_EQ(std::u16string(s.c_str()), u"ab");
    s.resize(12);
    EXPECT_EQ(s.size(), 12u);
    // Index 5 held '-' after the first resize; it must read 0 now, so units gained by growing are
    // filled rather than showing old contents.
    EXPECT_EQ(s[5], 0);
    EXPECT_EQ(s.c_str()[12], 0);
}

// Units compare as unsigned: "\x80" ranks above "a", though a signed char would make it negative.
// "b" beats the longer "abc" at the first unit, before length counts.
TEST(FrameworkString, CompareByFirstDifferingUnitThenByLength) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {{"abc", "abd", -1}, {"abc", "abc", 0}, {"abcd", "abc", 1},
                          {"", "a", -1},      {"\x80", "a", 1},  {"b", "abc", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(string_t(c.a).compare(string_t(c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(wstring_t(u"\xFFFF").compare(wstring_t(u"a")), 1);
}

TEST(FrameworkString, BytesWidenWithoutDecodingAndConcatenate) {
    const char bytes[] = "\xC3\xA9z";
    // Each byte becomes one unit of the same value: C3 A9 stays two units instead of becoming
    // U+00E9, and C3 must not be sign-extended to 0xFFC3.
    const wstring_t w = wstring_t::from_bytes(bytes, bytes + 3);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], 0xC3);
    EXPECT_EQ(w[1], 0xA9);
    EXPECT_EQ(w[2], u'z');

    CountingAllocator a;
    {
        const string_t joined = string_t::concat_bytes("0123456789", 10, "abcdefghij", 10, &a);
        EXPECT_EQ(std::string(joined.c_str()), "0123456789abcdefghij");
        EXPECT_EQ(a.allocs, 1); // the room for both reserved once
        const string_t first("first ", &a);
        // The result takes the allocator of the first argument; the second string here has none.
        const string_t both = string_t::concat(first, string_t("second"));
        EXPECT_EQ(both.allocator(), &a);
        EXPECT_EQ(std::string(both.c_str()), "first second");
    }
    EXPECT_EQ(a.live_blocks(), 0);
    EXPECT_EQ(a.refs, 1);
}

} // namespace
