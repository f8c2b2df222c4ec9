#include "platform/locale_text.h"

#include "platform/errors.h"

static_assert(sizeof(wchar_t) == 4, "the locale conversions expect a 32-bit wchar_t");

namespace platform {

std::uint32_t char_to_multibyte(char32_t ch, char* out, std::size_t& length, multibyte_state& state) {
    const std::size_t n = std::wcrtomb(out, static_cast<wchar_t>(ch), &state.state);
    if (n == static_cast<std::size_t>(-1)) {
        state = multibyte_state{};
        return error_no_unicode_translation;
    }
    length = n;
    return error_success;
}

std::uint32_t multibyte_to_char(const char* text, std::size_t size, char32_t& ch, std::size_t& length,
                                multibyte_state& state) {
    if (size == 0)
        return error_no_unicode_translation;
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, text, size, &state.state);
    if (n == static_cast<std::size_t>(-2))
        return error_insufficient_buffer; // the state keeps the bytes read so far
    if (n == static_cast<std::size_t>(-1)) {
        state = multibyte_state{};
        return error_no_unicode_translation;
    }
    ch = static_cast<char32_t>(wc);
    length = n == 0 ? 1 : n; // mbrtowc answers 0 for the zero byte
    return error_success;
}

} // namespace platform
