// The header of a line of the locator's own tracer:
// "ORU_TRACE: " hh:mm:ss.mmm (time of day, UTC) "   " thread id (decimal, at least 4 digits,
// zero-filled) "\t" level name "\t".
#pragma once

#include <cstddef>
#include <cstdint>

namespace oru::trace {

// The name of a level, chosen by level / 100: "NON", "ALW", "CRT", "ERR", "DNG", "WRN", "IMP", "INF",
// "DBG", "PRN", "ANY", and "N/A" from 1100 up.
const char* LevelName(std::uint32_t level) noexcept;

// Room for the longest header.
constexpr std::size_t max_header_length = 48;

// Writes the header for a file time (100 ns ticks since 1601, UTC) into `out` (no terminator) and
// returns its length.
std::size_t FormatTraceHeader(std::uint64_t file_time, std::uint32_t thread_id, std::uint32_t level,
                              char (&out)[max_header_length]) noexcept;

} // namespace oru::trace
