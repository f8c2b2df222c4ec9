/*
 * Collects written text in a string, either byte by byte as it comes or decoded into UTF-16 units.
 * A failed append clears m_ok instead of throwing, so a writer can run on and ask once at the end.
 */
#include "serialization/json_sink.h"

#include "platform/errors.h"

#include <new>
#include <stdexcept>

namespace oru::json {

std::uint32_t StringSink::PutRepeated(char c, std::uint32_t n) {
    // The sum is formed in 64 bits because in 32 bits a size of 10 plus 0xFFFFFFFF would wrap to 9
    // and pass.
    const bool fits = std::uint64_t{m_out.size()} + n <= 0xFFFFFFF0u; // the string's size stays 32-bit
    if (fits && m_out.resize_nothrow(m_out.size() + n, c) == codes::no_error)
        return n;
    m_ok = false;
    return 0;
}

std::uint32_t StringSink::PutRange(const char* begin, const char* end) {
    try {
        m_out.append_range(begin, end);
        return static_cast<std::uint32_t>(end - begin);
    } catch (...) {
        m_ok = false;
        return 0;
    }
}

// Returns 1 when the byte completes a character, even if that takes two units, and 0 otherwise.
std::uint32_t WideStringSink::Put(char c) {
    char32_t ch = 0;
    std::size_t length = 0;
    const std::uint32_t error = platform::multibyte_to_char(&c, 1, ch, length, m_state);
    if (error == platform::error_insufficient_buffer)
        return 0; // the byte starts or continues a character; the state keeps it
    if (error != 0) {
        m_state = {}; // an invalid byte is dropped and the next one starts afresh
        return 0;
    }
    try {
        if (ch > 0xFFFF) {
            // Characters above 0xFFFF need a surrogate pair: 0x1F600 gives 0xD83D and 0xDE00.
            const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)),
                                      static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF))};
            m_out.append(pair, 2);
        } else {
            m_out.append(static_cast<char16_t>(ch));
        }
        return 1;
    } catch (...) {
        m_ok = false;
        return 0;
    }
}

std::uint32_t WideStringSink::PutRepeated(char c, std::uint32_t n) {
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < n && m_ok; ++i)
        written += Put(c);
    return written;
}

std::uint32_t WideStringSink::PutRange(const char* begin, const char* end) {
    std::uint32_t written = 0;
    // m_state persists between calls, so a character may be split across two ranges.
    for (; begin != end && m_ok; ++begin)
        written += Put(*begin);
    return written;
}

} // namespace oru::json
