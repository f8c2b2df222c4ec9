#include "system/datetime.h"

#include "rtl/text_conversion.h"
#include "util/format.h"

#include "platform/file_time.h"

namespace oru::datetime {

namespace {
// The source path and line that this failure has always carried; traces and error reports show them.
const char source_path[] = "system/datetime/windows/datetime";
constexpr std::int32_t to_system_time_line = 74;
} // namespace

const char* TimeSystemError::what() const noexcept {
    return "TimeSystemError";
}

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

} // namespace oru::datetime
