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
    // mbrtowc answers 0 both for the zero byte and for a character the state held, which uses no byte.
    length = n != 0 ? n : (wc == 0 ? 1 : 0);
    return error_success;
}

bool multibyte_pending(multibyte_state& state, char32_t& ch) {
    if (std::mbsinit(&state.state))
        return false;
    // A zero byte makes mbrtowc give out a held character first, without taking the byte.
    const char zero = 0;
    wchar_t wc = 0;
    if (std::mbrtowc(&wc, &zero, 1, &state.state) != 0 || wc == 0)
        return false;
    ch = static_cast<char32_t>(wc);
    return true;
}

std::uint32_t multibyte_finish(char* out, std::size_t& length, multibyte_state& state) {
    length = 0;
    if (std::mbsinit(&state.state))
        return error_success;
    // The zero character makes wcrtomb write what it held and shift back; the zero byte is not taken.
    const std::size_t n = std::wcrtomb(out, L'\0', &state.state);
    if (n == static_cast<std::size_t>(-1) || n == 0) {
        state = multibyte_state{};
        return error_no_unicode_translation;
    }
    length = n - 1;
    return error_success;
}

} // namespace platform
