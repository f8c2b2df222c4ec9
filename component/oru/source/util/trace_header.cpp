#include "util/trace_header.h"

#include <cstdio>

namespace oru::trace {

const char* LevelName(std::uint32_t level) noexcept {
    static const char* const names[] = {"NON", "ALW", "CRT", "ERR", "DNG", "WRN",
                                        "IMP", "INF", "DBG", "PRN", "ANY", "N/A"};
    const std::uint32_t index = level / 100;
    return names[index < 11 ? index : 11];
}

std::size_t FormatTraceHeader(std::uint64_t file_time, std::uint32_t thread_id, std::uint32_t level,
                              char (&out)[max_header_length]) noexcept {
    constexpr std::uint64_t ticks_per_second = 10'000'000;
    const std::uint64_t seconds_of_day = file_time / ticks_per_second % 86400;
    const unsigned milliseconds = static_cast<unsigned>(file_time / 10000 % 1000);
    const int written = std::snprintf(out, sizeof out, "ORU_TRACE: %02u:%02u:%02u.%03u   %04u\t%s\t",
                                      static_cast<unsigned>(seconds_of_day / 3600),
                                      static_cast<unsigned>(seconds_of_day / 60 % 60),
                                      static_cast<unsigned>(seconds_of_day % 60), milliseconds,
                                      static_cast<unsigned>(thread_id), LevelName(level));
    return written < 0 ? 0 : static_cast<std::size_t>(written);
}

} // namespace oru::trace
