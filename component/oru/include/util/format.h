// Number and text formatting into framework wide strings: width, fill, adjustment and base.
#pragma once

#include "rtl/string.h"

#include <cstdint>

namespace oru::format {

constexpr std::int32_t adjust_right = 1;    // any positive value: padding, prefix, text
constexpr std::int32_t adjust_internal = 0; // prefix, padding, text
constexpr std::int32_t adjust_left = -1;    // any negative value: prefix, text, padding

// A field's format.
struct FormatSpec {
    std::int32_t width = 0; // minimum field width; 0: none
    std::int32_t base = 10;
    std::int32_t precision = -1; // -1: none; for texts the most bytes taken
    std::int32_t adjustment = adjust_right;
    std::uint32_t fill = ' '; // a code above 0xFFFF: no padding is written
    bool show_base = false;
};

// Appends `value` in `base` (2 to 39; digits from "0123456789abcdefghijklmnopqrstuvwxyz", "?" for the
// digits 36 to 38 that table lacks; a base below 2 is taken as 10). Without a prefix, show_base gives
// "0x" for base 16 and "0" for base 8. Returns the units written.
std::uint32_t AppendUnsigned(wstring_t& out, const FormatSpec& spec, std::uint64_t value, std::int32_t base,
                             const char16_t* prefix = nullptr, std::uint32_t prefix_length = 0);

// Appends prefix and text padded to the format's width by its adjustment; returns the units written.
std::uint32_t AppendPadded(wstring_t& out, const FormatSpec& spec, const char16_t* text, std::uint32_t length,
                           const char16_t* prefix = nullptr, std::uint32_t prefix_length = 0);

// Appends a NUL-terminated byte text (at most `precision` bytes when that is not negative; null:
// empty) padded like AppendPadded (internal behaves like right). The bytes are widened through the
// current locale; the first byte that does not convert ends the text. Returns the units written.
std::uint32_t AppendText(wstring_t& out, const FormatSpec& spec, const char* text);

} // namespace oru::format
