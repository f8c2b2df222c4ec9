// Framework texts between UTF-16 and narrow text: the multibyte text of the C library's current
// locale (exception, file and trace texts) and UTF-8 (JSON values, settings, the bridge).
//
// Every conversion counts first and allocates once. Result codes: 0x80000046 "Invalid argument" for
// a character that does not convert, 0x80000041 "Out of memory"; the forms that return their result
// throw std::bad_alloc for the latter and std::bad_cast for every other failure. A failed conversion
// leaves its output as it was.
#pragma once

#include "rtl/result_code.h"
#include "rtl/string.h"

#include <cstddef>
#include <cstdint>

namespace oru {

// Multibyte text of the current locale to UTF-16 in `out` (replacing its text). A zero byte is one
// character. Characters above 0xFFFF become surrogate pairs; a character that UTF-16 cannot hold
// (above 0x10FFFF, or a surrogate value) is refused like an invalid sequence.
ResultCode MultibyteToWide(const char* text, std::size_t length, wstring_t& out);
// The same for a NUL-terminated text (null: empty), returned as a string without allocator.
wstring_t WideFromMultibyte(const char* text);

// UTF-16 to the multibyte text of the current locale in `out` (replacing its text). A surrogate pair
// is converted as the one character it stands for; every other unit, an unpaired surrogate included,
// as itself. A NUL unit is one zero byte.
ResultCode WideToMultibyte(const char16_t* units, std::size_t length, string_t& out);
// The same into a NUL-terminated block of the process heap (length + 1 bytes; free it with
// platform::heap_free); on failure `*block` and `*text_length` are unchanged.
ResultCode WideToMultibyte(const char16_t* units, std::size_t length, char** block,
                           std::uint32_t* text_length);
string_t WideToMultibyte(const wstring_t& text);

// UTF-8 to UTF-16 in `out` (replacing its text). A byte below 0x80 is one character; a lead byte
// 110xxxxx, 1110xxxx or 11110xxx starts a character of 2, 3 or 4 bytes, whatever the following bytes
// hold; a character above 0xFFFF becomes a surrogate pair. Any other byte, a character cut by the end
// of the text, or a 4-byte character above 0x10FFFF (lead bytes F5 to F7, or F4 followed by 90 or
// more), gives 0x80000046.
ResultCode FromUtf8(const char* text, std::size_t length, wstring_t& out);

// UTF-16 to UTF-8 behind the text of `out`: surrogate pairs are joined, an unpaired surrogate is
// encoded as the code point of its own unit. Throws like the string's append.
void AppendUtf8(string_t& out, const char16_t* units, std::size_t length);
// The same into a NUL-terminated block of the process heap (free it with platform::heap_free).
ResultCode ConvertToUtf8(const char16_t* units, std::size_t length, char** block);

namespace detail {

// The UTF-8 bytes of a code point: 2 below 0x800, 3 up to 0xFFFF, 4 up to 0x10FFFF, written into
// `out`; returns the count, 0 (nothing written) above 0x10FFFF. Callers write code points below 0x80
// themselves as one byte.
std::uint32_t EncodeUtf8(std::uint32_t code_point, char* out) noexcept;

// The byte count and the code points of UTF-16 text as UTF-8, shared by the string and trace writers.
std::size_t Utf8Length(const char16_t* units, std::size_t length) noexcept;
// Writes the UTF-8 form of the units (exactly Utf8Length bytes) to `out`.
void WriteUtf8(const char16_t* units, std::size_t length, char* out) noexcept;

} // namespace detail

} // namespace oru
