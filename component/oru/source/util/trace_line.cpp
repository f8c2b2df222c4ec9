#include "util/trace_line.h"

#include "rtl/exceptions.h"
#include "rtl/text_conversion.h"

#include "platform/locale_text.h"

#include <algorithm>
#include <cstring>

namespace oru::trace {

namespace {

const char digit_table[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::uint32_t PutBytes(TraceLine& line, const char* bytes, std::uint32_t n) {
    if (n == 0)
        return 0;
    char* at = line.Reserve(n);
    if (!at)
        return 0;
    std::memcpy(at, bytes, n);
    return n;
}

std::uint32_t PutFill(TraceLine& line, char fill, std::uint32_t n) {
    if (n == 0)
        return 0;
    char* at = line.Reserve(n);
    if (!at)
        return 0;
    std::memset(at, fill, n);
    return n;
}

// Prefix and text padded by `pad` fill bytes placed by the adjustment (as oru::format::AppendPadded).
std::uint32_t PutPadded(TraceLine& line, std::int32_t adjustment, bool padding, char fill, std::int64_t width,
                        const char* prefix, std::uint32_t prefix_length, const char* text,
                        std::uint32_t length) {
    const std::int64_t room = width - (std::int64_t{prefix_length} + length);
    const std::uint32_t pad = padding && room > 0 ? static_cast<std::uint32_t>(room) : 0;
    std::uint32_t written = 0;
    if (adjustment > 0)
        written += PutFill(line, fill, pad);
    written += PutBytes(line, prefix, prefix_length);
    if (adjustment == 0)
        written += PutFill(line, fill, pad);
    written += PutBytes(line, text, length);
    if (adjustment < 0)
        written += PutFill(line, fill, pad);
    return written;
}

} // namespace

bool TraceRecord::Begin(ITracer* tracer_, std::uint32_t level) noexcept {
    buffer = nullptr;
    tracer = nullptr;
    if (!tracer_)
        return false;
    if (tracer_->CreateTraceRecord(level, &buffer, initial_record_size) != 0 || !buffer) {
        buffer = nullptr;
        return false;
    }
    tracer = tracer_;
    return true;
}

TraceLine::TraceLine(TraceRecord& record) noexcept
    : m_record(record)
    , m_data(record.buffer)
    , m_capacity(record.buffer ? initial_record_size : 0)
    , m_length(0)
    , m_flags(flag_skip_white_space | flag_decimal)
    , m_precision(6)
    , m_width(0)
    , m_fill(' ') {}

TraceLine::~TraceLine() {
    Commit();
}

char* TraceLine::Reserve(std::uint32_t n) noexcept {
    if (!m_record.tracer)
        return nullptr;
    if (n > 0xFFFFFFFFu - m_length)
        return nullptr;
    if (m_length + n > m_capacity) {
        const std::uint64_t doubled = std::uint64_t{m_capacity} * 2;
        const auto capacity = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::max<std::uint64_t>(doubled, m_length + n), 0xFFFFFFFFu));
        const ResultCode rc = m_record.tracer->CreateTraceRecord(level_grow, &m_record.buffer, capacity);
        if (rc != 0 || !m_record.buffer) {
            m_length = 0;
            m_capacity = 0;
        } else {
            m_capacity = capacity;
        }
        m_data = m_record.buffer;
        if (!m_data || m_length + n > m_capacity)
            return nullptr;
    }
    char* at = m_data + m_length;
    m_length += n;
    return at;
}

void TraceLine::Commit() noexcept {
    if (m_record.buffer && m_record.tracer)
        m_record.tracer->CommitTraceRecord(m_record.buffer, m_length);
    m_record.buffer = nullptr;
    m_data = nullptr;
}

std::uint32_t PutText(TraceLine& line, const char* prefix, std::uint32_t prefix_length, const char* text,
                      std::uint32_t length) {
    const std::uint32_t flags = line.Flags();
    const std::int32_t adjustment = (flags & flag_left) ? -1 : (flags & flag_internal) ? 0 : 1;
    const std::uint32_t written = PutPadded(line, adjustment, true, line.Fill(), line.Width(), prefix,
                                            prefix ? prefix_length : 0, text, text ? length : 0);
    line.SetWidth(0);
    return written;
}

std::uint32_t PutText(TraceLine& line, const char* text) {
    return PutText(line, nullptr, 0, text, text ? static_cast<std::uint32_t>(std::strlen(text)) : 0);
}

std::uint32_t PutUnsignedBase(TraceLine& line, const format::FormatSpec& spec, std::uint64_t value,
                              std::int32_t base, const char* prefix, std::uint32_t prefix_length) {
    if (!prefix && spec.show_base) {
        if (base == 16) {
            prefix = "0x";
            prefix_length = 2;
        } else if (base == 8) {
            prefix = "0";
            prefix_length = 1;
        }
    }
    if (base > 39)
        base = 39;
    if (base < 2)
        base = 10;
    char digits[64];
    std::uint32_t n = 0;
    do {
        const auto digit = static_cast<std::uint32_t>(value % static_cast<std::uint64_t>(base));
        digits[63 - n++] = digit < 36 ? digit_table[digit] : '?';
        value /= static_cast<std::uint64_t>(base);
    } while (value != 0);

    // The fill character as exactly one byte of the current locale, or no padding.
    char fill[platform::max_multibyte_length] = {};
    std::size_t fill_length = 0;
    platform::multibyte_state state;
    const bool padding =
        spec.fill <= 0xFFFF &&
        platform::char_to_multibyte(static_cast<char32_t>(spec.fill), fill, fill_length, state) == 0 &&
        fill_length == 1;
    return PutPadded(line, spec.adjustment, padding, fill[0], spec.width, prefix, prefix ? prefix_length : 0,
                     digits + 64 - n, n);
}

std::uint32_t PutHex32(TraceLine& line, std::uint32_t value) {
    char text[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i)
        text[2 + i] = digit_table[(value >> (28 - 4 * i)) & 0xF];
    return PutBytes(line, text, sizeof(text));
}

std::uint32_t PutCString(TraceLine& line, const char* text) {
    return PutText(line, text ? text : "(null)");
}

std::uint32_t PutUtf16(TraceLine& line, const char16_t* units, std::size_t length) {
    const std::size_t bytes = detail::Utf8Length(units, length);
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return 0;
    char* at = line.Reserve(static_cast<std::uint32_t>(bytes));
    if (!at)
        return 0;
    detail::WriteUtf8(units, length, at);
    return static_cast<std::uint32_t>(bytes);
}

void PutException(TraceLine& line, const Exception& e) {
    static const char conversion_error[] = "<Exception display text conversion error>";
    for (const Exception* current = &e; current; current = current->Nested()) {
        if (current != &e)
            PutText(line, ";");
        const wstring_t display = ExceptionDisplayText(*current);
        string_t narrow;
        if (Failed(WideToMultibyte(display.data(), display.size(), narrow)))
            PutText(line, conversion_error);
        else
            PutText(line, nullptr, 0, narrow.data(), narrow.size());
    }
}

} // namespace oru::trace
