// The one form of the signature library's trace lines:
//   "tvs" TAB <source path> "(" <line> ")" TAB <qualified function name> "(" <line> ")" TAB <event>
// The source path is the unit's path as the build records it (__FILE__, relative to the source tree;
// only the part after the last backslash when it has one; "(null)" when missing); the function name
// is the compiler's qualified name without return type and parameters, the unnamed namespace
// written as GCC writes it, "{anonymous}".
//
// Use: TVS_TRACE_LINE(line, tracer, 700); if (line) line.Text("BEGIN ").Commit();
#pragma once

#include "tvs/tvs_result.h"
#include "util/trace_line.h"

#include <cstddef>
#include <cstdint>

namespace crypto::tvs::trace {

// The name of one bit of a flag word.
struct FlagName {
    std::uint32_t bit;
    const char* name;
};

// The qualified name inside a __PRETTY_FUNCTION__ text: [*begin, *end) of `pretty` (empty for null).
void QualifiedName(const char* pretty, const char** begin, const char** end);

class TvsTraceLine {
public:
    // Begins the line when the tracer takes the level; otherwise nothing is composed and every
    // writer below does nothing.
    TvsTraceLine(oru::ITracer* tracer, std::uint32_t level, const char* file, int source_line,
                 const char* pretty_function) noexcept;
    TvsTraceLine(const TvsTraceLine&) = delete;
    TvsTraceLine& operator=(const TvsTraceLine&) = delete;

    explicit operator bool() const noexcept { return m_active; }
    oru::trace::TraceLine& Line() noexcept { return m_line; }

    TvsTraceLine& Text(const char* text) noexcept;
    TvsTraceLine& Text(const char* text, std::size_t length) noexcept;
    // Decimal, "-" before a negative value.
    TvsTraceLine& Decimal(std::int64_t value) noexcept;
    TvsTraceLine& Unsigned(std::uint64_t value) noexcept;
    // "0x" and lower-case hexadecimal digits without leading zeros; null is "0x0".
    TvsTraceLine& Address(const void* address) noexcept;
    // "0x", eight lower-case hexadecimal digits and, when the code has a text, " (", text, ")".
    TvsTraceLine& Result(oru::ResultCode code) noexcept;
    // The result as PrintTvsResult writes it.
    TvsTraceLine& Tvs(TvsResult result) noexcept;
    // "0x", eight hexadecimal digits, " {", the names of the set bits in ascending bit order joined by
    // "|", then the bits without a name as "<UNKNOWN>(0x" eight digits ")", and "}"; a zero word
    // writes `zero_word` between the braces.
    TvsTraceLine& Flags(std::uint32_t value, const FlagName* names, std::size_t count,
                        const char* zero_word) noexcept;

    // Hands the line to the tracer.
    void Commit() noexcept;

private:
    oru::trace::TraceRecord m_record;
    oru::trace::TraceLine m_line;
    bool m_active;
};

} // namespace crypto::tvs::trace

#define TVS_TRACE_LINE(name, tracer, level)                                                                  \
    ::crypto::tvs::trace::TvsTraceLine name((tracer), (level), __FILE__, __LINE__, __PRETTY_FUNCTION__)
