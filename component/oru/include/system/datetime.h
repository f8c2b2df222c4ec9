// Date-time conversions of the framework that can fail with the platform's error.
#pragma once

#include "rtl/exceptions.h"

#include "platform/file_time.h"

#include <cstdint>

namespace oru::datetime {

// A failed date-time conversion. It has no Rethrow or Clone of its own: rethrowing or cloning it
// gives an oru::SystemException with the same fields.
class TimeSystemError : public SystemException {
public:
    TimeSystemError() noexcept = default;
    const char* what() const noexcept override;
};

// Splits a file time (100 ns ticks since 1601) into calendar fields. A file time the platform refuses
// raises TimeSystemError with the platform error as a result code and the message "Cannot convert a
// file time to system time format: " followed by the file time in decimal.
void ToSystemTime(std::uint64_t file_time, platform::system_time& out);

// The file time of calendar fields, "month" counting from 0 (January) to 11; the microseconds are
// added as ticks. Fields the platform refuses raise TimeSystemError with the platform error as a
// result code and the message "Cannot convert system time to file time: " followed by
// "YYYY-MM-DD hh:mm:ss.mmm" (the month from 1, every field zero-filled).
std::uint64_t FromCalendarFields(std::uint32_t year, std::uint32_t month, std::uint32_t day,
                                 std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                                 std::uint32_t milliseconds, std::uint32_t microseconds);

} // namespace oru::datetime
