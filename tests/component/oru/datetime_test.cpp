// The framework's date-time step from calendar fields to a file time.
#include "rtl/text_conversion.h"
#include "system/datetime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Covers fields that convert; the next test covers the refused ones.
TEST(FrameworkDateTime, CalendarFieldsToFileTime) {
    // 2025-06-01 12:00:00 UTC; "month" counts from 0, microseconds add ticks.
    EXPECT_EQ(oru::datetime::FromCalendarFields(2025, 5, 1, 12, 0, 0, 0, 0), 133932528000000000ull);
    // One millisecond is 10000 ticks of 100 ns and two microseconds are 20 more, so the value lies
    // 10020 above the one before.
    EXPECT_EQ(oru::datetime::FromCalendarFields(2025, 5, 1, 12, 0, 0, 1, 2), 133932528000010020ull);
    // File times count from this date, so 0 is a valid result here and not a sign of failure.
    EXPECT_EQ(oru::datetime::FromCalendarFields(1601, 0, 1, 0, 0, 0, 0, 0), 0u);
}

TEST(FrameworkDateTime, RefusedFieldsNameTheZeroFilledDate) {
    struct Case {
        std::uint32_t year, month, day;
        const char* message;
    };
    // The message shows the month plus one and pads the year to four digits: month 12 prints as 13
    // and year 99 as 0099.
    const Case cases[] = {
        {2024, 1, 30, "Cannot convert system time to file time: 2024-02-30 00:00:07.009"},
        {2025, 12, 1, "Cannot convert system time to file time: 2025-13-01 00:00:07.009"},
        {99, 0, 1, "Cannot convert system time to file time: 0099-01-01 00:00:07.009"},
    };
    for (const Case& c : cases) {
        try {
            oru::datetime::FromCalendarFields(c.year, c.month, c.day, 0, 0, 7, 9, 0);
            ADD_FAILURE() << c.message;
        } catch (const oru::datetime::TimeSystemError& e) {
            oru::wstring_t expected;
            ASSERT_EQ(oru::FromUtf8(c.message, std::strlen(c.message), expected), 0);
            EXPECT_TRUE(e.Message() == expected) << c.message;
            EXPECT_TRUE(oru::Failed(e.Code()));
        }
    }
}

} // namespace
