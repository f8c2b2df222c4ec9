// Calendar time: the stand-ins for GetSystemTimeAsFileTime, FileTimeToSystemTime and
// SystemTimeToFileTime.
//
// A file time counts 100-nanosecond ticks since 1601-01-01 00:00:00 UTC. Calendar fields use the
// proleptic Gregorian calendar; years 1601 to 30827 are accepted.
#pragma once

#include <cstdint>

namespace platform {

// Calendar fields of a moment, in the order of the Windows SYSTEMTIME record.
struct system_time {
    std::uint16_t year = 0;
    std::uint16_t month = 0;       // 1 to 12
    std::uint16_t day_of_week = 0; // 0 Sunday to 6 Saturday; ignored by system_time_to_file_time
    std::uint16_t day = 0;         // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

constexpr std::uint64_t file_time_ticks_per_second = 10'000'000;

// The current time (CLOCK_REALTIME) as a file time.
std::uint64_t system_time_as_file_time() noexcept;

// Splits a file time into calendar fields (ticks below a millisecond are dropped). Fails with
// error_invalid_parameter when the top bit is set or the year would pass 30827; `out` is then
// unchanged.
std::uint32_t file_time_to_system_time(std::uint64_t file_time, system_time& out) noexcept;

// Joins calendar fields into a file time. Fails with error_invalid_parameter when a field is out of
// range (year 1601-30827, month 1-12, the day within its month, hour below 24, minute and second
// below 60, milliseconds below 1000); `out` is then unchanged.
std::uint32_t system_time_to_file_time(const system_time& in, std::uint64_t& out) noexcept;

} // namespace platform
