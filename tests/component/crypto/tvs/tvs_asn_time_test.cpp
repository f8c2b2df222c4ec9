/*
 * Checks how DER time values turn into 100-nanosecond ticks counted from 1601. Text is wrapped
 * into a raw element, read through a slice cursor by the AsndRead functions, and compared with
 * ticks worked out from plain calendar fields. That reference value comes from
 * AsndTimeFieldsToTicks, so the first test pins the conversion to fixed numbers, which the reader
 * tests then lean on.
 */
#include "tvs/tvs_asn.h"

#include "tvs_test_support.h"

namespace {

using tvs_test::Bytes;

// The length is one short-form octet, so text has to stay below 128 characters. A 13-character
// text with tag 23 starts with the octets 17 0D.
Bytes Element(std::uint8_t tag, const std::string& text) {
    Bytes b{tag, static_cast<std::uint8_t>(text.size())};
    for (char c : text)
        b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

// 0 when the element is refused, otherwise its ticks.
bool ReadTime(const Bytes& element, std::uint64_t* ticks) {
    // The cursor points into element, so the bytes must stay alive until the read is done.
    TvsSlice cursor = tvs_test::Slice(element);
    return AsndReadTime(&cursor, ticks) == 1;
}

bool ReadGeneralized(const std::string& text, bool fractions, std::uint64_t* ticks) {
    const Bytes e = Element(24, text);
    TvsSlice cursor = tvs_test::Slice(e);
    return AsndReadGeneralizedTime(&cursor, ticks, fractions) == 1;
}

std::uint64_t Ticks(int y, int mo, int d, int h, int mi, int s, std::uint32_t fraction = 0) {
    const TvsTimeFields f{static_cast<std::uint16_t>(y),
                          static_cast<std::uint8_t>(mo),
                          static_cast<std::uint8_t>(d),
                          static_cast<std::uint8_t>(h),
                          static_cast<std::uint8_t>(mi),
                          static_cast<std::uint8_t>(s),
                          fraction};
    // This check is not fatal: invalid fields fail the test, but the conversion below still runs
    // and returns a number.
    EXPECT_TRUE(AsndTimeFieldsValid(&f));
    return AsndTimeFieldsToTicks(&f);
}

TEST(TvsAsnTime, TicksCountFrom1601) {
    EXPECT_EQ(Ticks(1601, 1, 1, 0, 0, 0), 0u);
    EXPECT_EQ(Ticks(1970, 1, 1, 0, 0, 0), tvsUnixEpochTicks);
    // There are 134774 days from 1601 to 1970, and 134774 times 864000000000 ticks per day gives
    // this literal. It keeps the named constant from drifting together with the code.
    EXPECT_EQ(Ticks(1970, 1, 1, 0, 0, 0), 116444736000000000ull);
    // The year 2000 divides by 400 and has a 29 February, so these dates are two days apart, not
    // one.
    EXPECT_EQ(Ticks(2000, 3, 1, 0, 0, 0) - Ticks(2000, 2, 28, 0, 0, 0), 2 * 864000000000ull);
    // A leap second lands on the next minute's first second.
    EXPECT_EQ(Ticks(1999, 12, 31, 23, 59, 60), Ticks(2000, 1, 1, 0, 0, 0));
}

// The rows sit on both sides of the limits. 2000 is a leap year and 2100 is not, 1601 is the first
// accepted year, and the fraction may reach 9999999, one tick short of a full second.
TEST(TvsAsnTime, ValidatesCalendarFields) {
    const struct {
        int y, mo, d, h, mi, s;
        std::uint32_t fraction;
        int ok;
    } rows[] = {
        {2024, 2, 29, 0, 0, 0, 0, 1},      {2000, 2, 29, 0, 0, 0, 0, 1},       {2023, 2, 29, 0, 0, 0, 0, 0},
        {2100, 2, 29, 0, 0, 0, 0, 0},      {2023, 4, 31, 0, 0, 0, 0, 0},       {2023, 4, 30, 0, 0, 0, 0, 1},
        {2023, 1, 31, 0, 0, 0, 0, 1},      {1600, 12, 31, 0, 0, 0, 0, 0},      {1601, 1, 1, 0, 0, 0, 0, 1},
        {2023, 0, 1, 0, 0, 0, 0, 0},       {2023, 13, 1, 0, 0, 0, 0, 0},       {2023, 1, 0, 0, 0, 0, 0, 0},
        {2023, 1, 1, 24, 0, 0, 0, 0},      {2023, 1, 1, 0, 60, 0, 0, 0},       {2023, 1, 1, 0, 0, 61, 0, 0},
        {2023, 1, 1, 0, 0, 0, 9999999, 1}, {2023, 1, 1, 0, 0, 0, 10000000, 0},
    };
    for (const auto& r : rows) {
        const TvsTimeFields f{static_cast<std::uint16_t>(r.y),
                              static_cast<std::uint8_t>(r.mo),
                              static_cast<std::uint8_t>(r.d),
                              static_cast<std::uint8_t>(r.h),
                              static_cast<std::uint8_t>(r.mi),
                              static_cast<std::uint8_t>(r.s),
                              r.fraction};
        EXPECT_EQ(AsndTimeFieldsValid(&f), r.ok) << r.y << "-" << r.mo << "-" << r.d;
    }
}

TEST(TvsAsnTime, UtcTimeIsExactlyThirteenCharactersWithItsCentury) {
    std::uint64_t t = 0;
    ASSERT_TRUE(ReadTime(Element(23, "490101000000Z"), &t));
    // Two-digit years up to 49 belong to the 2000s and those from 50 to the 1900s, so these
    // neighbours land a century apart.
    EXPECT_EQ(t, Ticks(2049, 1, 1, 0, 0, 0));
    ASSERT_TRUE(ReadTime(Element(23, "500101000000Z"), &t));
    EXPECT_EQ(t, Ticks(1950, 1, 1, 0, 0, 0));
    EXPECT_FALSE(ReadTime(Element(23, "4901010000Z"), &t));       // no seconds
    EXPECT_FALSE(ReadTime(Element(23, "490101000000+0100"), &t)); // zone offset
    // Thirteen characters again, but the last is a digit where Z is required, so length alone does
    // not decide.
    EXPECT_FALSE(ReadTime(Element(23, "4901010000000"), &t));
    EXPECT_FALSE(ReadTime(Element(23, "49010100000aZ"), &t));
    EXPECT_FALSE(ReadTime(Element(23, "490230000000Z"), &t));
    ASSERT_TRUE(ReadTime(Element(24, "20490101000000Z"), &t));
    EXPECT_EQ(t, Ticks(2049, 1, 1, 0, 0, 0));
    EXPECT_FALSE(ReadTime(Element(24, "20490101000000.5Z"), &t)); // no fractions in an X.509 Time
    EXPECT_FALSE(ReadTime(Element(4, "490101000000Z"), &t));
}

TEST(TvsAsnTime, GeneralizedTimeFractions) {
    const std::uint64_t base = Ticks(2021, 6, 1, 12, 0, 0);
    // Seven fraction digits fill one second of ticks, so .5 gives 5000000 and the digits after the
    // seventh are cut, not rounded. A trailing zero, a bare point and a comma are refused even
    // when fractions are allowed.
    const struct {
        const char* text;
        bool fractions;
        bool ok;
        std::uint32_t fraction;
    } rows[] = {
        {"20210601120000Z", false, true, 0},        {"20210601120000Z", true, true, 0},
        {"20210601120000.5Z", true, true, 5000000}, {"20210601120000.123456789Z", true, true, 1234567},
        {"20210601120000.0000001Z", true, true, 1}, {"20210601120000.50Z", true, false, 0},
        {"20210601120000.Z", true, false, 0},       {"20210601120000.5Z", false, false, 0},
        {"20210601120000,5Z", true, false, 0},      {"20210601120000.5aZ", true, false, 0},
        {"202106011200Z", true, false, 0},          {"20210601120000+0100", true, false, 0},
    };
    for (const auto& r : rows) {
        std::uint64_t t = 0;
        ASSERT_EQ(ReadGeneralized(r.text, r.fractions, &t), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(t, base + r.fraction) << r.text;
        }
    }
}

} // namespace
