/*
 * Converts between the system clock, 64-bit counts of 100-nanosecond ticks since 1601 and calendar
 * fields, without any time zone shift. Both directions split a time into whole days and the time
 * of day. The civil-date helpers count days from 1970, so the distance between the two epochs is
 * subtracted before civil_from_days and added after days_from_civil.
 */
#include "platform/file_time.h"

#include "platform/errors.h"

#include <ctime>

namespace platform {

namespace {

constexpr std::int64_t ticks_per_millisecond = 10'000;
constexpr std::int64_t ticks_per_day = 864'000'000'000;
// 369 years of 365 days make 134'685, and the 89 leap days between them make 134'774.
constexpr std::int64_t days_from_1601_to_1970 = 134'774;
constexpr int first_year = 1601;
constexpr int last_year = 30827;

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm over 400-year eras).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last:
    // 2024-02-29 is worked out in year 2023.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here. For May 1 the month is 2, and (153 * 2 + 2) / 5 = 61, the days of
    // March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. The last term keeps day 146'096, the final day of
    // an era, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

} // namespace

std::uint64_t system_time_as_file_time() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec + days_from_1601_to_1970 * 86'400;
    return static_cast<std::uint64_t>(seconds) * file_time_ticks_per_second +
           static_cast<std::uint64_t>(now.tv_nsec / 100);
}

std::uint32_t file_time_to_system_time(std::uint64_t file_time, system_time& out) noexcept {
    // Refusing the top bit keeps the signed arithmetic below from going negative.
    if (file_time > 0x7FFF'FFFF'FFFF'FFFFull)
        return error_invalid_parameter;
    const auto ticks = static_cast<std::int64_t>(file_time);
    // 116'444'736'000'000'000 ticks are exactly 134'774 days, so the helper gets day 0 and answers
    // 1970-01-01.
    const std::int64_t days = ticks / ticks_per_day;
    const std::int64_t of_day = (ticks % ticks_per_day) / ticks_per_millisecond;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days - days_from_1601_to_1970, year, month, day);
    if (year > last_year)
        return error_invalid_parameter;
    out.year = static_cast<std::uint16_t>(year);
    out.month = static_cast<std::uint16_t>(month);
    out.day = static_cast<std::uint16_t>(day);
    out.day_of_week = static_cast<std::uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    out.hour = static_cast<std::uint16_t>(of_day / 3'600'000);
    out.minute = static_cast<std::uint16_t>(of_day / 60'000 % 60);
    out.second = static_cast<std::uint16_t>(of_day / 1'000 % 60);
    out.milliseconds = static_cast<std::uint16_t>(of_day % 1'000);
    return error_success;
}

std::uint32_t system_time_to_file_time(const system_time& in, std::uint64_t& out) noexcept {
    // The month is checked before days_in_month uses it as an index. day_of_week is not read, and
    // a refused time leaves the result untouched.
    if (in.year < first_year || in.year > last_year || in.month < 1 || in.month > 12 || in.day < 1 ||
        in.day > days_in_month(in.year, in.month) || in.hour > 23 || in.minute > 59 || in.second > 59 ||
        in.milliseconds > 999)
        return error_invalid_parameter;
    const std::int64_t days = days_from_civil(in.year, in.month, in.day) + days_from_1601_to_1970;
    const std::int64_t ms = ((in.hour * 60 + in.minute) * 60 + in.second) * 1'000 + in.milliseconds;
    out = static_cast<std::uint64_t>(days * ticks_per_day + ms * ticks_per_millisecond);
    return error_success;
}

} // namespace platform
