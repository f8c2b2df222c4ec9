/*
 * Checks the DER reading functions on short hand-written byte strings, from single tags up to
 * whole elements, integers and raw big-endian numbers. The readers work on a cursor, a slice that
 * shrinks from the front as bytes are taken, so the tests compare its length or start after a call
 * as well as the value read. Several tests depend on a failed read leaving the cursor in place,
 * because they go on reading from it.
 */
#include "tvs/tvs_asn.h"

#include "tvs_test_support.h"

namespace {

using tvs_test::Bytes;
using tvs_test::Hex;

// The tag and consumed values are compared only when ok is 1; refused rows leave them at 0.
struct TagRow {
    const char* bytes;
    int ok;
    std::uint32_t tag;
    std::uint32_t consumed;
};

// The top three bits of the first byte stay on top of the tag word and the number fills the lower
// 29 bits, so a3 gives 0xA0000000 + 3. In the long form each further byte adds seven bits: 81 00
// is 1 * 128 + 0 = 128. Numbers below 31, a leading 80 and a missing last byte are refused.
TEST(TvsAsnDer, ReadsTagWordsAndRefusesBadHighTagNumbers) {
    const TagRow rows[] = {
        {"30", 1, 0x20000010, 1},
        {"31", 1, 0x20000011, 1},
        {"a0", 1, 0xA0000000, 1},
        {"a3", 1, 0xA0000003, 1},
        {"80", 1, 0x80000000, 1},
        {"02", 1, 2, 1},
        {"1f 1f", 1, 31, 2},
        {"1f 1e", 0, 0, 0},
        {"1f 80 01", 0, 0, 0},
        {"1f 81 00", 1, 128, 3},
        {"1f 81", 0, 0, 0},
        {"bf 81 80 80 80 00", 1, 0xB0000000, 6},
        {"1f 81 ff ff ff 7f", 1, 0x1FFFFFFF, 6},
        {"", 0, 0, 0},
    };
    for (const TagRow& r : rows) {
        const Bytes b = Hex(r.bytes);
        TvsSlice cursor{b.data(), static_cast<std::uint32_t>(b.size())};
        std::uint32_t tag = 0;
        ASSERT_EQ(AsndReadTag(&cursor, &tag), r.ok) << r.bytes;
        if (r.ok) {
            EXPECT_EQ(tag, r.tag) << r.bytes;
            EXPECT_EQ(b.size() - cursor.length, r.consumed) << r.bytes;
        }
    }
    // Tag number 0x20000000 is one above the largest.
    const Bytes big = Hex("1f 82 80 80 80 00");
    TvsSlice cursor{big.data(), static_cast<std::uint32_t>(big.size())};
    std::uint32_t tag = 0;
    EXPECT_EQ(AsndReadTag(&cursor, &tag), 0);
}

TEST(TvsAsnDer, ReadsMinimalDefiniteLengthsOnly) {
    // 200 is c8 in hex and above 127, so it needs the long form: three header bytes plus 200
    // content bytes make the total of 203.
    Bytes long_content(200, 0x11);
    Bytes long_element = Hex("04 81 c8");
    long_element.insert(long_element.end(), long_content.begin(), long_content.end());
    const struct {
        Bytes bytes;
        int ok;
        std::uint32_t header;
        std::uint32_t total;
    } rows[] = {
        {Hex("04 02 aa bb"), 1, 2, 4},
        {Hex("04 00"), 1, 2, 2},
        {long_element, 1, 3, 203},
        {Hex("04 81 7f"), 0, 0, 0},             // long form for a short length
        {Hex("04 82 00 80"), 0, 0, 0},          // leading zero length octet
        {Hex("04 80 00 00"), 0, 0, 0},          // indefinite form
        {Hex("04 85 00 00 00 00 01"), 0, 0, 0}, // more than four length octets
        {Hex("04 84 01 00 00 00 aa"), 0, 0, 0}, // longer than the input
        {Hex("04 03 aa bb"), 0, 0, 0},
        {Hex("04"), 0, 0, 0},
    };
    for (const auto& r : rows) {
        TvsSlice cursor = tvs_test::Slice(r.bytes);
        TvsSlice element{};
        std::uint32_t tag = 0, header = 0;
        ASSERT_EQ(AsndReadElement(&cursor, &element, &tag, &header), r.ok) << tvs_test::ToHex(r.bytes);
        if (r.ok) {
            EXPECT_EQ(tag, 4u);
            EXPECT_EQ(header, r.header);
            EXPECT_EQ(element.length, r.total);
            // The element starts at its tag and includes the header. It points into the input and
            // is no copy, so the input must outlive it.
            EXPECT_EQ(element.data, r.bytes.data());
            EXPECT_EQ(cursor.length, r.bytes.size() - r.total);
        } else {
            EXPECT_EQ(cursor.data, r.bytes.data()) << "the cursor moves only on success";
        }
    }
}

// The rows hold content bytes alone, without tag or length. A leading 00 is allowed only when the
// next byte has its top bit set, as in 00 80 for 128; ff alone would be negative. Nine bytes fit
// only if the first is 00, since 01 followed by eight zeros is 2^64.
TEST(TvsAsnDer, ReadsUnsignedIntegersThatFitSixtyFourBits) {
    const struct {
        const char* content;
        int ok;
        std::uint64_t value;
    } rows[] = {
        {"00 80", 1, 128},
        {"00 7f", 0, 0},
        {"ff", 0, 0},
        {"00", 1, 0},
        {"7f", 1, 127},
        {"00 ff ff ff ff ff ff ff ff", 1, ~std::uint64_t{0}},
        {"01 00 00 00 00 00 00 00 00", 0, 0},
        {"", 0, 0},
    };
    for (const auto& r : rows) {
        const Bytes b = Hex(r.content);
        const TvsSlice content = tvs_test::Slice(b);
        std::uint64_t value = 0;
        ASSERT_EQ(AsndReadUInt64(&content, &value), r.ok) << r.content;
        if (r.ok) {
            EXPECT_EQ(value, r.value) << r.content;
        }
    }
}

TEST(TvsAsnDer, ExpectPeekAndOptionalElements) {
    const Bytes b = Hex("30 03 02 01 05 a0 00");
    TvsSlice cursor = tvs_test::Slice(b);
    EXPECT_TRUE(AsndPeekTag(&cursor, tvsTagSequence));
    EXPECT_FALSE(AsndPeekTag(&cursor, tvsTagSet));
    EXPECT_EQ(cursor.length, b.size());
    TvsSlice content{};
    int present = 1;
    // An absent optional element counts as success: present becomes 0 and the cursor stays where
    // it was.
    EXPECT_TRUE(AsndReadOptional(&cursor, &content, &present, tvsTagSet));
    EXPECT_EQ(present, 0);
    EXPECT_EQ(cursor.length, b.size());
    EXPECT_FALSE(AsndExpect(&cursor, &content, tvsTagSet));
    // Content leaves out the two header bytes, hence 3. The cursor moves past the whole sequence,
    // so the next call meets a0 00.
    ASSERT_TRUE(AsndExpect(&cursor, &content, tvsTagSequence));
    EXPECT_EQ(content.length, 3u);
    EXPECT_EQ(AsndExpectConstructed(&cursor, &content, tvsTagContext0Constructed), tvsParseOk);
    EXPECT_EQ(content.length, 0u);
    EXPECT_EQ(cursor.length, 0u);
    // Peeking into an empty cursor is a plain no, not an error.
    EXPECT_FALSE(AsndPeekTag(&cursor, tvsTagSequence));

    // The constructed bit is required of the tag word asked for; a malformed optional element fails.
    TvsSlice again = tvs_test::Slice(b);
    EXPECT_EQ(AsndExpectConstructed(&again, &content, tvsTagContext0), tvsParseMalformed);
    // The tag matches but the length claims five bytes where two follow, so the element is there
    // and broken, which must not pass as absent.
    const Bytes broken = Hex("31 05 02 01");
    TvsSlice c2 = tvs_test::Slice(broken);
    EXPECT_FALSE(AsndReadOptional(&c2, &content, &present, tvsTagSet));
}

TEST(TvsAsnDer, BigEndianNumbersAndBlobComparison) {
    const Bytes b = Hex("01 02 03");
    TvsSlice cursor = tvs_test::Slice(b);
    std::uint64_t v = 0;
    // Asking for four of three bytes fails without taking any, so the next read still starts at 01
    // and gives 1 * 256 + 2 = 258.
    EXPECT_FALSE(AsndReadBigEndian(&cursor, &v, 4));
    EXPECT_TRUE(AsndReadBigEndian(&cursor, &v, 2));
    EXPECT_EQ(v, 0x0102u);
    EXPECT_EQ(cursor.length, 1u);
    const TvsSlice s = tvs_test::Slice(b);
    EXPECT_TRUE(AsndBlobEqual(&s, b.data(), 3));
    // The lengths must agree too; a matching prefix of two bytes is not equal to a slice of three.
    EXPECT_FALSE(AsndBlobEqual(&s, b.data(), 2));
    const Bytes other = Hex("01 02 04");
    EXPECT_FALSE(AsndBlobEqual(&s, other.data(), 3));
}

} // namespace
