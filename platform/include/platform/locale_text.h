// Characters to and from the multibyte text of the C library's current locale (LC_CTYPE): the
// stand-ins for wcrtomb_s and mbrtowc.
//
// Characters are Unicode code points: glibc's wchar_t is 32 bits wide and holds ISO 10646 values in
// every locale, so a character above 0xFFFF is converted whole (the framework joins and splits
// UTF-16 surrogate pairs itself).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace platform {

// The most bytes one character takes in any locale.
constexpr std::size_t max_multibyte_length = MB_LEN_MAX;

// The shift state carried from one character to the next of one text; start each text with a new one.
struct multibyte_state {
    std::mbstate_t state{};
};

// Writes the multibyte form of `ch` (at most max_multibyte_length bytes) into `out` and its byte count
// into `length`; 0 for success, error_no_unicode_translation when the locale cannot express it.
std::uint32_t char_to_multibyte(char32_t ch, char* out, std::size_t& length, multibyte_state& state);

// Writes the bytes that end a text in the initial shift state into `out` (at most
// max_multibyte_length bytes) and their count into `length`: a character the state still holds
// (charsets such as BIG5-HKSCS wait for a combining character) and the sequence that shifts back.
// 0 for success (often with length 0), error_no_unicode_translation when the state cannot end.
std::uint32_t multibyte_finish(char* out, std::size_t& length, multibyte_state& state);

// Reads one character from the `size` bytes at `text`: 0 with the character in `ch` and the bytes it
// took in `length` (a zero byte is one character of one byte); error_no_unicode_translation for an
// invalid sequence; error_insufficient_buffer when the bytes end inside a character (the state then
// holds what was read, so the next bytes may complete it). Charsets such as BIG5-HKSCS give two
// characters for some sequences: the second comes from the state with `length` 0 (no byte of `text`
// was used), at the call after the sequence.
std::uint32_t multibyte_to_char(const char* text, std::size_t size, char32_t& ch, std::size_t& length,
                                multibyte_state& state);

// A character that the state still holds after the last bytes of a text (the second character of a
// sequence that gives two): true with it in `ch`, false when there is none.
bool multibyte_pending(multibyte_state& state, char32_t& ch);

} // namespace platform
