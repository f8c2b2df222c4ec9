#include "rtl/text_conversion.h"

#include "platform/heap.h"
#include "platform/locale_text.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace oru {

namespace {

constexpr char32_t max_code_point = 0x10FFFF;

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool IsSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

// The character at units[i] (a surrogate pair joined); advances i past it.
char32_t NextChar(const char16_t* units, std::size_t length, std::size_t& i) {
    const char32_t u = units[i++];
    if (IsHighSurrogate(u) && i < length && IsLowSurrogate(units[i]))
        return 0x10000 + ((u - 0xD800) << 10) + (char32_t{units[i++]} - 0xDC00);
    return u;
}

// Writes one character as one unit or a surrogate pair; returns the units written.
std::size_t PutChar(char32_t c, char16_t* out) {
    if (c <= 0xFFFF) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    return 2;
}

[[noreturn]] void ThrowFor(ResultCode code) {
    if (code == codes::out_of_memory)
        throw std::bad_alloc();
    throw std::bad_cast();
}

// Gives the text `size` elements; out_of_memory above `limit` or when they cannot be had.
template <class Text>
ResultCode Resize(Text& text, std::size_t size, std::size_t limit) {
    if (size > limit)
        return codes::out_of_memory;
    try {
        text.resize(static_cast<typename Text::size_type>(size));
    } catch (...) {
        return codes::out_of_memory;
    }
    return codes::no_error;
}

// Gives `put` the multibyte bytes of every character of the units in the current locale, then the
// bytes that end the text in the initial shift state (a character the locale still held back, a shift
// sequence); put returns false to stop. 0x80000046 for a character that does not convert.
template <class Put>
ResultCode ForEachMultibyteChunk(const char16_t* units, std::size_t length, Put put) {
    platform::multibyte_state state;
    char buffer[platform::max_multibyte_length];
    std::size_t n = 0;
    for (std::size_t i = 0; i < length;) {
        if (platform::char_to_multibyte(NextChar(units, length, i), buffer, n, state) != 0 || !put(buffer, n))
            return codes::invalid_argument;
    }
    if (platform::multibyte_finish(buffer, n, state) != 0 || !put(buffer, n))
        return codes::invalid_argument;
    return codes::no_error;
}

// Counts the bytes of the units in the current locale's multibyte text.
ResultCode MultibyteLength(const char16_t* units, std::size_t length, std::size_t& bytes) {
    bytes = 0;
    return ForEachMultibyteChunk(units, length, [&](const char*, std::size_t n) {
        bytes += n;
        return true;
    });
}

// Writes the multibyte text of the units into `out`, exactly `bytes` bytes.
ResultCode WriteMultibyte(const char16_t* units, std::size_t length, char* out, std::size_t bytes) {
    std::size_t written = 0;
    const ResultCode rc = ForEachMultibyteChunk(units, length, [&](const char* chunk, std::size_t n) {
        if (n > bytes - written)
            return false;
        std::memcpy(out + written, chunk, n);
        written += n;
        return true;
    });
    return Failed(rc) || written == bytes ? rc : codes::invalid_argument;
}

// Gives `put` every character of the current locale's multibyte text, including the second character
// of a sequence that gives two (it comes from the state and uses no byte); put returns false to stop.
// 0x80000046 for an invalid or cut sequence and for a character that UTF-16 cannot hold.
template <class Put>
ResultCode ForEachMultibyteChar(const char* text, std::size_t length, Put put) {
    platform::multibyte_state state;
    char32_t c = 0;
    const auto take = [&] { return c <= max_code_point && !IsSurrogate(c) && put(c); };
    for (std::size_t i = 0; i < length;) {
        std::size_t n = 0;
        if (platform::multibyte_to_char(text + i, length - i, c, n, state) != 0 || !take())
            return codes::invalid_argument;
        i += n;
    }
    while (platform::multibyte_pending(state, c)) {
        if (!take())
            return codes::invalid_argument;
    }
    return codes::no_error;
}

// Decodes one UTF-8 character at text[i]; advances i. False for a malformed character.
bool NextUtf8(const char* text, std::size_t length, std::size_t& i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (extra >= length - i)
        return false;
    for (std::size_t k = 1; k <= extra; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += extra + 1;
    // A 4-byte character above U+10FFFF has no UTF-16 form: its "surrogates" would be wrong units.
    return c <= max_code_point;
}

} // namespace

ResultCode MultibyteToWide(const char* text, std::size_t length, wstring_t& out) {
    std::size_t units = 0;
    if (const ResultCode rc = ForEachMultibyteChar(text, length,
                                                   [&](char32_t c) {
                                                       units += c > 0xFFFF ? 2 : 1;
                                                       return true;
                                                   });
        Failed(rc))
        return rc;
    wstring_t result(out.allocator());
    if (const ResultCode rc = Resize(result, units, 0x7FFFFFFE); Failed(rc))
        return rc;
    std::size_t written = 0;
    const ResultCode rc = ForEachMultibyteChar(text, length, [&](char32_t c) {
        if (written + (c > 0xFFFF ? 2 : 1) > units)
            return false;
        written += PutChar(c, result.data() + written);
        return true;
    });
    if (Failed(rc) || written != units)
        return codes::invalid_argument;
    out.swap(result);
    return codes::no_error;
}

wstring_t WideFromMultibyte(const char* text) {
    wstring_t result;
    if (!text)
        return result;
    const ResultCode rc = MultibyteToWide(text, std::strlen(text), result);
    if (Failed(rc))
        ThrowFor(rc);
    return result;
}

ResultCode WideToMultibyte(const char16_t* units, std::size_t length, string_t& out) {
    std::size_t bytes = 0;
    if (const ResultCode rc = MultibyteLength(units, length, bytes); Failed(rc))
        return rc;
    string_t result(out.allocator());
    if (const ResultCode rc = Resize(result, bytes, 0xFFFFFFFD); Failed(rc))
        return rc;
    if (const ResultCode rc = WriteMultibyte(units, length, result.data(), bytes); Failed(rc))
        return rc;
    out.swap(result);
    return codes::no_error;
}

ResultCode WideToMultibyte(const char16_t* units, std::size_t length, char** block,
                           std::uint32_t* text_length) {
    std::size_t bytes = 0;
    if (const ResultCode rc = MultibyteLength(units, length, bytes); Failed(rc))
        return rc;
    if (bytes > 0xFFFFFFFE)
        return codes::out_of_memory;
    char* text = nullptr;
    try {
        text = static_cast<char*>(platform::heap_alloc(bytes + 1));
    } catch (...) {
        return codes::out_of_memory;
    }
    if (const ResultCode rc = WriteMultibyte(units, length, text, bytes); Failed(rc)) {
        platform::heap_free(text);
        return rc;
    }
    text[bytes] = 0;
    *block = text;
    *text_length = static_cast<std::uint32_t>(bytes);
    return codes::no_error;
}

string_t WideToMultibyte(const wstring_t& text) {
    string_t result;
    const ResultCode rc = WideToMultibyte(text.data(), text.size(), result);
    if (Failed(rc))
        ThrowFor(rc);
    return result;
}

ResultCode FromUtf8(const char* text, std::size_t length, wstring_t& out) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < length;) {
        char32_t c = 0;
        if (!NextUtf8(text, length, i, c))
            return codes::invalid_argument;
        units += c > 0xFFFF ? 2 : 1;
    }
    wstring_t result(out.allocator());
    if (const ResultCode rc = Resize(result, units, 0x7FFFFFFE); Failed(rc))
        return rc;
    std::size_t written = 0;
    for (std::size_t i = 0; i < length;) {
        char32_t c = 0;
        NextUtf8(text, length, i, c);
        written += PutChar(c, result.data() + written);
    }
    out.swap(result);
    return codes::no_error;
}

namespace detail {

std::uint32_t EncodeUtf8(std::uint32_t c, char* out) noexcept {
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c <= 0xFFFF) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c <= max_code_point) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

std::size_t Utf8Length(const char16_t* units, std::size_t length) noexcept {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < length;) {
        const char32_t c = NextChar(units, length, i);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c <= 0xFFFF ? 3 : 4;
    }
    return bytes;
}

void WriteUtf8(const char16_t* units, std::size_t length, char* out) noexcept {
    for (std::size_t i = 0; i < length;) {
        const char32_t c = NextChar(units, length, i);
        if (c < 0x80)
            *out++ = static_cast<char>(c);
        else
            out += EncodeUtf8(c, out);
    }
}

} // namespace detail

void AppendUtf8(string_t& out, const char16_t* units, std::size_t length) {
    const std::size_t bytes = detail::Utf8Length(units, length);
    const auto old_size = out.size();
    if (bytes >= 0xFFFFFFFEu - old_size)
        throw std::length_error("oru::basic_string_t::reserve_extra()");
    out.resize(old_size + static_cast<string_t::size_type>(bytes)); // one reservation for the whole text
    detail::WriteUtf8(units, length, out.data() + old_size);
}

ResultCode ConvertToUtf8(const char16_t* units, std::size_t length, char** block) {
    const std::size_t bytes = detail::Utf8Length(units, length);
    char* text = nullptr;
    try {
        text = static_cast<char*>(platform::heap_alloc(bytes + 1));
    } catch (...) {
        return codes::out_of_memory;
    }
    detail::WriteUtf8(units, length, text);
    text[bytes] = 0;
    *block = text;
    return codes::no_error;
}

} // namespace oru
