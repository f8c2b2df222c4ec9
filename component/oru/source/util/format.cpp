/*
 * Appends numbers and narrow text to a UTF-16 string with width, fill and adjustment.
 * AppendUnsigned makes digits and AppendText decodes multibyte text; both then end in
 * AppendPadded, which does the padding and returns the number of UTF-16 units added.
 */
#include "util/format.h"

#include "platform/errors.h"
#include "platform/locale_text.h"

#include <cstdint>
#include <cstring>

namespace oru::format {

namespace {

const char digit_table[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Digits of value in base, most significant first, into `out` (room for 64 digits); returns the count.
std::uint32_t Digits(std::uint64_t value, std::int32_t base, char16_t* out) {
    // The table has 36 digits, so in bases 37 to 39 digit values from 36 up are written as '?'.
    if (base > 39)
        base = 39;
    if (base < 2)
        base = 10; // a base below 2 has no digits; decimal keeps the value readable
    // Base 2 is the longest case: a 64-bit value needs at most 64 digits.
    char16_t reversed[64];
    std::uint32_t n = 0;
    // The body runs at least once, so 0 gives "0". Digits come out lowest first: 74 in base 10 is
    // stored as "47" and reversed below.
    do {
        const auto digit = static_cast<std::uint32_t>(value % static_cast<std::uint64_t>(base));
        reversed[n++] = digit < 36 ? static_cast<char16_t>(digit_table[digit]) : u'?';
        value /= static_cast<std::uint64_t>(base);
    } while (value != 0);
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

void AppendFill(wstring_t& out, char16_t fill, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        out.append(fill);
}

} // namespace

std::uint32_t AppendUnsigned(wstring_t& out, const FormatSpec& spec, std::uint64_t value, std::int32_t base,
                             const char16_t* prefix, std::uint32_t prefix_length) {
    // A prefix passed by the caller wins over the one show_base would choose.
    if (!prefix && spec.show_base) {
        if (base == 16) {
            prefix = u"0x";
            prefix_length = 2;
        } else if (base == 8) {
            prefix = u"0";
            prefix_length = 1;
        }
    }
    char16_t digits[64];
    const std::uint32_t n = Digits(value, base, digits);
    return AppendPadded(out, spec, digits, n, prefix, prefix ? prefix_length : 0);
}

std::uint32_t AppendPadded(wstring_t& out, const FormatSpec& spec, const char16_t* text, std::uint32_t length,
                           const char16_t* prefix, std::uint32_t prefix_length) {
    if (!prefix)
        prefix_length = 0;
    // Computed in signed 64 bits so that text longer than the width gives a negative room, not a
    // huge one. Such text is not cut.
    const std::int64_t room = std::int64_t{spec.width} - (std::int64_t{length} + prefix_length);
    const std::uint32_t pad = room > 0 && spec.fill <= 0xFFFF ? static_cast<std::uint32_t>(room) : 0;
    const auto fill = static_cast<char16_t>(spec.fill);
    // With width 8, fill '0', prefix "0x" and text "ff", 4 fills are needed. A positive adjustment
    // gives "00000xff", zero gives "0x0000ff" and a negative one "0xff0000".
    if (spec.adjustment > 0)
        AppendFill(out, fill, pad);
    out.append(prefix, prefix_length);
    if (spec.adjustment == 0)
        AppendFill(out, fill, pad);
    out.append(text, length);
    if (spec.adjustment < 0)
        AppendFill(out, fill, pad);
    return pad + prefix_length + length;
}

std::uint32_t AppendText(wstring_t& out, const FormatSpec& spec, const char* text) {
    std::size_t length = 0;
    if (text) {
        // Precision limits bytes, not characters. The limit is tested before the byte is read, so
        // text with a precision needs no terminator within that many bytes.
        const std::size_t limit = spec.precision >= 0 ? static_cast<std::size_t>(spec.precision) : SIZE_MAX;
        while (length < limit && text[length] != 0)
            ++length;
    }
    // The bytes are widened one at a time; a character of several bytes completes at its last byte, and
    // the second character of a sequence that gives two comes before the next byte is taken.
    wstring_t widened(out.allocator());
    const auto put = [&widened](char32_t c) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c > 0xFFFF) {
            // Characters above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which gives 0xD83D and 0xDE00. The pair counts as two towards the width.
            widened.append(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            widened.append(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            widened.append(static_cast<char16_t>(c));
        }
        return true;
    };
    platform::multibyte_state state;
    char32_t c = 0;
    std::size_t i = 0;
    while (i < length) {
        std::size_t used = 0;
        const std::uint32_t error = platform::multibyte_to_char(text + i, 1, c, used, state);
        // The byte was taken into the state but the character is incomplete, so the next byte
        // follows.
        if (error == platform::error_insufficient_buffer) {
            ++i;
            continue;
        }
        // Decoding stops at the first bad sequence; what was widened before it is still padded and
        // appended.
        if (error != 0 || !put(c))
            break;
        i += used;
    }
    // Runs just when all bytes were used, to collect characters still held in the state. After an
    // early stop i is below length.
    while (i == length && platform::multibyte_pending(state, c) && put(c)) {
    }
    FormatSpec padded = spec;
    // Zero puts the fill between prefix and text, and text has no prefix here.
    if (padded.adjustment == 0)
        padded.adjustment = adjust_right;
    return AppendPadded(out, padded, widened.data(), widened.size());
}

} // namespace oru::format
