/*
 * Converts between the index's UTC text and seconds since 1970 by way of the platform's file time,
 * which counts ticks from 1601. Parsing checks the fixed form first, then the digits, and leaves
 * the calendar to the file time conversion.
 */
#include "published_time.h"

#include "platform/file_time.h"

#include <cstdio>

namespace updater_engine {

namespace {

// 369 years with 89 leap days: 134774 days of 86400 seconds.
constexpr std::int64_t seconds_from_1601_to_1970 = 11644473600;

// The digits at [at, at + n) as a number; false when one is not a digit.
bool Digits(std::string_view text, std::size_t at, std::size_t n, std::uint16_t* value) {
    *value = 0;
    // The caller must have checked that the range lies within the text. Four digits reach at most
    // 9999, which fits the 16 bits.
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        *value = static_cast<std::uint16_t>(*value * 10 + (text[i] - '0'));
    }
    return true;
}

} // namespace

std::optional<std::int64_t> ParsePublishedTime(std::string_view text) {
    // 0123456789012345678 9
    // YYYY-MM-DDTHH:MM:SS Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    platform::system_time fields;
    if (!Digits(text, 0, 4, &fields.year) || !Digits(text, 5, 2, &fields.month) ||
        !Digits(text, 8, 2, &fields.day) || !Digits(text, 11, 2, &fields.hour) ||
        !Digits(text, 14, 2, &fields.minute) || !Digits(text, 17, 2, &fields.second))
        return std::nullopt;
    std::uint64_t file_time = 0;
    // The calendar check (month, the day within its month, hour, minute, second) is the file time's.
    if (fields.year < 1970 || platform::system_time_to_file_time(fields, file_time) != 0)
        return std::nullopt;
    // For 1970-01-01T00:00:00Z the division gives 11644473600, and the result is 0.
    return static_cast<std::int64_t>(file_time / platform::file_time_ticks_per_second) -
           seconds_from_1601_to_1970;
}

std::string PublishedTimeText(std::int64_t seconds) {
    platform::system_time fields;
    // A time before 1601 would make the sum negative and the unsigned cast huge, so it gives an
    // empty text.
    if (seconds < -seconds_from_1601_to_1970 ||
        platform::file_time_to_system_time(static_cast<std::uint64_t>(seconds + seconds_from_1601_to_1970) *
                                               platform::file_time_ticks_per_second,
                                           fields) != 0)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", fields.year, fields.month, fields.day,
                  fields.hour, fields.minute, fields.second);
    return text;
}

} // namespace updater_engine
