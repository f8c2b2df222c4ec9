/*
 * Converts between 64-bit file times and calendar fields through the platform, and turns each
 * failure into a thrown TimeSystemError. Both directions work alike: the platform call returns an
 * error number, zero means success, and otherwise a message holding the input is built and thrown
 * with the result code, source path and line. No state is kept between calls.
 */
#include "system/datetime.h"

#include "rtl/text_conversion.h"
#include "util/format.h"

#include "platform/file_time.h"

namespace oru::datetime {

namespace {
// The source path and line that this failure has always carried; traces and error reports show them.
const char source_path[] = "system/datetime/windows/datetime";
constexpr std::int32_t to_system_time_line = 74;
constexpr std::int32_t from_calendar_fields_line = 98;

// The width is a minimum: a longer number is written whole, so year 12345 keeps five digits.
void AppendField(wstring_t& out, std::uint64_t value, std::int32_t width) {
    format::FormatSpec spec;
    spec.width = width;
    spec.fill = u'0';
    format::AppendUnsigned(out, spec, value, 10);
}
} // namespace

const char* TimeSystemError::what() const noexcept {
    return "TimeSystemError";
}

// On failure the message carries the raw file time in decimal, since no calendar fields exist to
// show.
void ToSystemTime(std::uint64_t file_time, platform::system_time& out) {
    const std::uint32_t error = platform::file_time_to_system_time(file_time, out);
    if (error == 0)
        return;
    wstring_t message(u"Cannot convert a file time to system time format: ");
    format::AppendUnsigned(message, format::FormatSpec{}, file_time, 10);
    TimeSystemError e;
    e.SetCode(ResultFromWin32Error(error));
    e.SetFile(source_path).SetLine(to_system_time_line).SetMessage(message);
    throw e;
}

// The month counts from 0, so January is 0 and December 11; the day is passed on unchanged. Range
// checks up to milliseconds are left to the platform call.
std::uint64_t FromCalendarFields(std::uint32_t year, std::uint32_t month, std::uint32_t day,
                                 std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                                 std::uint32_t milliseconds, std::uint32_t microseconds) {
    // Fields beyond 16 bits cannot be valid; they are handed on as a value the platform refuses.
    const auto field = [](std::uint64_t value) {
        return static_cast<std::uint16_t>(value > 0xFFFF ? 0xFFFF : value);
    };
    platform::system_time in;
    in.year = field(year);
    // Widening before adding 1 keeps month 0xFFFFFFFF from wrapping to 0; it becomes 0xFFFF
    // instead.
    in.month = field(std::uint64_t{month} + 1);
    in.day = field(day);
    in.hour = field(hour);
    in.minute = field(minute);
    in.second = field(second);
    in.milliseconds = field(milliseconds);
    std::uint64_t out = 0;
    const std::uint32_t error = platform::system_time_to_file_time(in, out);
    // File time counts in 100 ns units, so each microsecond adds 10: 250 adds 2500. They are added
    // afterwards because the platform call takes nothing finer than milliseconds.
    if (error == 0)
        return out + std::uint64_t{microseconds} * 10;
    // The message shows the arguments as passed, before the 16-bit limit, but with the month
    // counted from 1.
    wstring_t message(u"Cannot convert system time to file time: ");
    AppendField(message, year, 4);
    message.append(u"-");
    AppendField(message, std::uint64_t{month} + 1, 2);
    message.append(u"-");
    AppendField(message, day, 2);
    message.append(u" ");
    AppendField(message, hour, 2);
    message.append(u":");
    AppendField(message, minute, 2);
    message.append(u":");
    AppendField(message, second, 2);
    message.append(u".");
    AppendField(message, milliseconds, 3);
    TimeSystemError e;
    e.SetCode(ResultFromWin32Error(error));
    e.SetFile(source_path).SetLine(from_calendar_fields_line).SetMessage(message);
    throw e;
}

} // namespace oru::datetime
