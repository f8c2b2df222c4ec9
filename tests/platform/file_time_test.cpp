/*
 * Checks the conversions between file times, which count 100-nanosecond ticks from the start of
 * 1601, and calendar fields. A table is converted in both directions, then the edges are probed:
 * ticks below a millisecond, the last accepted year and fields out of range. A refused conversion
 * must return error_invalid_parameter and leave its output as it was. The last test compares the
 * current file time with the C library's clock.
 */
#include "platform/file_time.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using platform::system_time;

// The weekday matters only for values that go through Same; the conversion to ticks ignores it, so
// the other callers leave it 0.
system_time Fields(int y, int mo, int d, int h, int mi, int s, int ms, int dow = 0) {
    system_time st;
    st.year = static_cast<std::uint16_t>(y);
    st.month = static_cast<std::uint16_t>(mo);
    st.day = static_cast<std::uint16_t>(d);
    st.hour = static_cast<std::uint16_t>(h);
    st.minute = static_cast<std::uint16_t>(mi);
    st.second = static_cast<std::uint16_t>(s);
    st.milliseconds = static_cast<std::uint16_t>(ms);
    st.day_of_week = static_cast<std::uint16_t>(dow);
    return st;
}

// The weekday is compared too, so an expected value needs the right one, with Sunday as 0.
bool Same(const system_time& a, const system_time& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.milliseconds == b.milliseconds &&
           a.day_of_week == b.day_of_week;
}

TEST(PlatformFileTime, CalendarFieldsAndTicksConvertBothWays) {
    struct Case {
        std::uint64_t ticks;
        system_time fields;
    };
    // The 1970 row shows the scale: 116444736000000000 ticks at 10000000 a second are 11644473600
    // seconds after 1601. The row with 12.345 seconds is the one above it plus 123450000 ticks.
    const Case cases[] = {
        {0, Fields(1601, 1, 1, 0, 0, 0, 0, 1)},                     // a Monday
        {116444736000000000ull, Fields(1970, 1, 1, 0, 0, 0, 0, 4)}, // a Thursday
        {125911584000000000ull, Fields(2000, 1, 1, 0, 0, 0, 0, 6)}, // a Saturday
        {125962560000000000ull, Fields(2000, 2, 29, 0, 0, 0, 0, 2)},
        {133500000000000000ull, Fields(2024, 1, 17, 21, 20, 0, 0, 3)},
        {133500000123450000ull, Fields(2024, 1, 17, 21, 20, 12, 345, 3)},
        {2650467743999990000ull, Fields(9999, 12, 31, 23, 59, 59, 999, 5)},
    };
    for (const auto& c : cases) {
        system_time st;
        ASSERT_EQ(platform::file_time_to_system_time(c.ticks, st), 0u) << c.ticks;
        EXPECT_TRUE(Same(st, c.fields))
            << c.ticks << ": " << st.year << "-" << st.month << "-" << st.day << " " << st.hour << ":"
            << st.minute << ":" << st.second << "." << st.milliseconds << " dow " << st.day_of_week;
        // Starts at 1 because the first row expects 0, which an output left unwritten would
        // otherwise match.
        std::uint64_t back = 1;
        ASSERT_EQ(platform::system_time_to_file_time(c.fields, back), 0u);
        EXPECT_EQ(back, c.ticks);
    }
}

TEST(PlatformFileTime, TicksBelowAMillisecondAreDropped) {
    system_time st;
    ASSERT_EQ(platform::file_time_to_system_time(9999, st), 0u);
    EXPECT_EQ(st.milliseconds, 0);
    ASSERT_EQ(platform::file_time_to_system_time(10000, st), 0u);
    EXPECT_EQ(st.milliseconds, 1);
}

TEST(PlatformFileTime, RefusedFileTimesFailWithInvalidParameter) {
    // Nonzero in each field, so a refused call that writes even part of its output is noticed.
    const system_time marker = Fields(1234, 5, 6, 7, 8, 9, 10, 3);
    // The first two values have the top bit set; the third is the greatest signed 64-bit value,
    // whose year lies beyond 30827.
    const std::uint64_t refused[] = {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull};
    for (const auto ticks : refused) {
        system_time st = marker;
        EXPECT_EQ(platform::file_time_to_system_time(ticks, st), platform::error_invalid_parameter) << ticks;
        EXPECT_TRUE(Same(st, marker));
    }
    // The last moment of 30827 is still a time.
    std::uint64_t last = 0;
    ASSERT_EQ(platform::system_time_to_file_time(Fields(30827, 12, 31, 23, 59, 59, 999), last), 0u);
    system_time st;
    EXPECT_EQ(platform::file_time_to_system_time(last, st), 0u);
    EXPECT_EQ(st.year, 30827);
    // last stands at millisecond 999, so 10000 ticks more, one millisecond, lead into the year
    // 30828.
    EXPECT_EQ(platform::file_time_to_system_time(last + 10000, st), platform::error_invalid_parameter);
}

TEST(PlatformFileTime, InvalidFieldsFailWithInvalidParameter) {
    // Each entry breaks one limit. 1900 has no 29 February, being divisible by 100 but not by 400,
    // while 2000 in the table above has one.
    const system_time invalid[] = {
        Fields(1600, 12, 31, 0, 0, 0, 0), Fields(30828, 1, 1, 0, 0, 0, 0), Fields(2024, 0, 1, 0, 0, 0, 0),
        Fields(2024, 13, 1, 0, 0, 0, 0),  Fields(2024, 1, 0, 0, 0, 0, 0),  Fields(2023, 2, 29, 0, 0, 0, 0),
        Fields(1900, 2, 29, 0, 0, 0, 0),  Fields(2024, 4, 31, 0, 0, 0, 0), Fields(2024, 1, 1, 24, 0, 0, 0),
        Fields(2024, 1, 1, 0, 60, 0, 0),  Fields(2024, 1, 1, 0, 0, 60, 0), Fields(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (const auto& st : invalid) {
        std::uint64_t out = 42;
        EXPECT_EQ(platform::system_time_to_file_time(st, out), platform::error_invalid_parameter)
            << st.year << "-" << st.month << "-" << st.day;
        EXPECT_EQ(out, 42u);
    }
    std::uint64_t out = 0;
    // That day was a Thursday, 4, so the 6 passed here is wrong and must still be accepted.
    EXPECT_EQ(platform::system_time_to_file_time(Fields(2024, 2, 29, 0, 0, 0, 0, 6 /* ignored */), out), 0u);
}

TEST(PlatformFileTime, SystemTimeFollowsTheRealTimeClock) {
    const std::time_t before = std::time(nullptr);
    const std::uint64_t now = platform::system_time_as_file_time();
    const std::time_t after = std::time(nullptr);
    // Moves the count from 1601 to 1970, the epoch of time_t. The cast to a signed type comes
    // before the subtraction, so a clock set before 1970 gives a negative number and not a huge
    // one.
    const auto seconds = static_cast<std::int64_t>(now / platform::file_time_ticks_per_second) - 11644473600;
    // time() reads the coarse real-time clock, which may lag the precise one by a tick.
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after + 1);
}

} // namespace
