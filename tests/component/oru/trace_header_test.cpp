/*
 * Checks the level names and the text that precedes a trace line, built from a time, a thread id
 * and a level.
 */
#include "util/trace_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The level is grouped by hundreds: 299 is still CRT, and from 1100 on there is no name.
TEST(TraceHeader, LevelNamesByHundreds) {
    const struct {
        std::uint32_t level;
        const char* name;
    } cases[] = {{0, "NON"},    {99, "NON"},   {100, "ALW"},  {200, "CRT"},  {299, "CRT"},       {300, "ERR"},
                 {400, "DNG"},  {500, "WRN"},  {600, "IMP"},  {700, "INF"},  {800, "DBG"},       {900, "PRN"},
                 {1000, "ANY"}, {1099, "ANY"}, {1100, "N/A"}, {5000, "N/A"}, {0xFFFFFFFF, "N/A"}};
    for (const auto& c : cases)
        EXPECT_STREQ(oru::trace::LevelName(c.level), c.name) << c.level;
}

// File time of 2024-01-02 07:05:09.042 UTC.
constexpr std::uint64_t day_2024_01_02 = 133486272000000000ull;
// Counted in units of 100 ns: 25509 seconds, 420000 units for 42 ms, and 9999 more that fall just
// short of a millisecond and must be dropped, not rounded up.
constexpr std::uint64_t at_07_05_09_042 =
    day_2024_01_02 + (7 * 3600 + 5 * 60 + 9) * 10000000ull + 420000 + 9999;

// One unit before midnight prints as 23:59:59.999. Thread ids are padded to four digits, and
// longer ones are not cut.
TEST(TraceHeader, TimeOfDayThreadIdAndLevel) {
    const struct {
        std::uint64_t time;
        std::uint32_t thread;
        std::uint32_t level;
        const char* header;
    } cases[] = {
        {at_07_05_09_042, 312, 300, "ORU_TRACE: 07:05:09.042   0312\tERR\t"},
        {day_2024_01_02, 7, 1100, "ORU_TRACE: 00:00:00.000   0007\tN/A\t"},
        {day_2024_01_02 - 1, 123456, 700, "ORU_TRACE: 23:59:59.999   123456\tINF\t"},
        {at_07_05_09_042, 0xFFFFFFFF, 0, "ORU_TRACE: 07:05:09.042   4294967295\tNON\t"},
    };
    for (const auto& c : cases) {
        char out[oru::trace::max_header_length];
        const auto n = oru::trace::FormatTraceHeader(c.time, c.thread, c.level, out);
        EXPECT_EQ(std::string(out, n), c.header);
    }
}

} // namespace
