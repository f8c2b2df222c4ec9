// The trace text buffer: a line is composed in a record lent by the tracer and handed back to it.
//
// TraceRecord::Begin asks the tracer for a 512-byte record; a level that is not traced gives no
// record, and nothing is written then. TraceLine writes into the record and grows it through the
// tracer (a request at level 1000); writers never fail: bytes that find no room are dropped.
#pragma once

#include "rtl/tracer.h"
#include "util/format.h"

#include <cstddef>
#include <cstdint>

namespace oru {
class Exception;
}

namespace oru::trace {

// Stream flags carried by a line.
enum : std::uint32_t {
    flag_skip_white_space = 0x1,
    flag_show_base = 0x8,
    flag_left = 0x40,
    flag_right = 0x80,
    flag_internal = 0x100,
    flag_decimal = 0x200,
    flag_octal = 0x400,
    flag_hexadecimal = 0x800,
};

constexpr std::uint32_t initial_record_size = 512;

// A record lent by a tracer: its buffer and the tracer (borrowed).
struct TraceRecord {
    char* buffer = nullptr;
    ITracer* tracer = nullptr;

    // Asks `tracer` for a record at `level`; true when the level is traced and the record is held.
    bool Begin(ITracer* tracer, std::uint32_t level) noexcept;
};

class TraceLine {
public:
    // A line over the record's buffer: capacity 512 (0 without a record), length 0, flags 0x201,
    // precision 6, width 0, fill ' '.
    explicit TraceLine(TraceRecord& record) noexcept;
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;
    // Commits a line that was not committed, so that the tracer always gets its record back.
    ~TraceLine();

    // The address of n more bytes of the line, or null when no room can be had. When the record is too
    // small it is grown to the larger of twice the capacity and length + n; a refused growth empties
    // the line.
    char* Reserve(std::uint32_t n) noexcept;
    // Hands the record with the line's length back to the tracer.
    void Commit() noexcept;

    const char* Data() const noexcept { return m_data; }
    std::uint32_t Length() const noexcept { return m_length; }
    std::uint32_t Capacity() const noexcept { return m_capacity; }
    std::uint32_t Flags() const noexcept { return m_flags; }
    void SetFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    std::int32_t Precision() const noexcept { return m_precision; }
    void SetPrecision(std::int32_t precision) noexcept { m_precision = precision; }
    std::int32_t Width() const noexcept { return m_width; }
    void SetWidth(std::int32_t width) noexcept { m_width = width; }
    char Fill() const noexcept { return m_fill; }
    void SetFill(char fill) noexcept { m_fill = fill; }

private:
    TraceRecord& m_record;
    char* m_data;
    std::uint32_t m_capacity;
    std::uint32_t m_length;
    std::uint32_t m_flags;
    std::int32_t m_precision;
    std::int32_t m_width;
    char m_fill;
};

// Writes prefix and text padded to the line's width with its fill byte (flags 0x40 left, 0x100
// internal, otherwise right), then resets the line's width to 0. Returns the bytes written.
std::uint32_t PutText(TraceLine& line, const char* prefix, std::uint32_t prefix_length, const char* text,
                      std::uint32_t length);
// A NUL-terminated text (null: nothing).
std::uint32_t PutText(TraceLine& line, const char* text);

// Writes `value` in `base` with width, adjustment and fill from the format, like
// oru::format::AppendUnsigned; a fill that is not exactly one byte in the current locale writes no
// padding.
std::uint32_t PutUnsignedBase(TraceLine& line, const format::FormatSpec& spec, std::uint64_t value,
                              std::int32_t base, const char* prefix = nullptr,
                              std::uint32_t prefix_length = 0);

// "0x" and 8 lower-case hexadecimal digits.
std::uint32_t PutHex32(TraceLine& line, std::uint32_t value);

// The text, or "(null)" for a null pointer.
std::uint32_t PutCString(TraceLine& line, const char* text);

// UTF-16 text as UTF-8 (surrogate pairs joined, an unpaired surrogate as its own code point).
std::uint32_t PutUtf16(TraceLine& line, const char16_t* units, std::size_t length);

// The display text of an exception and, for each nested exception in turn, ";" and its display text,
// each in the locale's multibyte text; a text that does not convert is written as
// "<Exception display text conversion error>".
void PutException(TraceLine& line, const Exception& e);

} // namespace oru::trace
