/*
 * Opens a protected string in stages: Base64 to sealed bytes, sealed bytes to UTF-16 units, units
 * to NUL-terminated UTF-8. From the unprotect step on, every buffer holding the text is a wiping
 * one; only the still sealed bytes use a plain vector. The result reaches `out` by a swap at the
 * end.
 */
#include "credentials.h"

#include "crypto_utils.h"

#include "rtl/exception_to_result.h"
#include "rtl/text_conversion.h"

#include <cstring>
#include <vector>

namespace updater_engine {

namespace {

// Gives -1 for "=" as well, so DecodeBase64 must deal with padding before it asks.
int Base64Value(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

// Padded Base64; false for anything else.
bool DecodeBase64(const oru::wstring_t& text, std::vector<std::uint8_t>* out) {
    const std::size_t n = text.size();
    if (n % 4 != 0)
        return false;
    out->clear();
    out->reserve(n / 4 * 3);
    for (std::size_t i = 0; i < n; i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char16_t c = text.data()[i + k];
            // Padding counts only in the last two places of the last group; elsewhere "=" falls
            // through to the test below and fails.
            if (c == u'=' && i + 4 == n && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Once padding has begun, only more padding may follow, so "AB=C" is refused.
            if (pad || (v[k] = Base64Value(c)) < 0)
                return false;
        }
        // Four 6-bit values make 24 bits. "TWE=" gives 19, 22, 4 and 0, that is 0x4D6100; with one
        // pad the bytes 4D and 61 are kept.
        const std::uint32_t bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out->push_back(static_cast<std::uint8_t>(bits >> 16));
        if (pad < 2)
            out->push_back(static_cast<std::uint8_t>(bits >> 8));
        if (pad < 1)
            out->push_back(static_cast<std::uint8_t>(bits));
    }
    return true;
}

} // namespace

oru::ResultCode UnprotectCredential(oru::IServiceLocator* locator, const oru::ProtectedString& text,
                                    crypto_utils::wiping_byte_vector_t* out) noexcept {
    try {
        // Done first, so no failure leaves an earlier credential in `out`.
        out->clear();
        if (text.value.empty())
            return oru::codes::no_error;
        std::vector<std::uint8_t> sealed;
        if (!DecodeBase64(text.value, &sealed))
            return oru::codes::invalid_argument;
        crypto_utils::wiping_byte_vector_t units; // UTF-16 units and a NUL unit, in the clear
        const oru::ResultCode rc =
            crypto_utils::Unprotect(sealed.data(), sealed.data() + sealed.size(), locator, units);
        if (oru::Failed(rc))
            return rc;
        // Whole units only: 9 bytes would give 4 units, and the odd byte is dropped.
        std::size_t count = units.size() / sizeof(char16_t);
        crypto_utils::wiping_byte_vector_t wide;
        wide.resize(count * sizeof(char16_t));
        if (count)
            std::memcpy(wide.data(), units.data(), count * sizeof(char16_t));
        const auto* chars = reinterpret_cast<const char16_t*>(wide.data());
        // Drops all closing NUL units, so they are not counted as text. The count is tested first
        // because chars[count - 1] does not exist at zero.
        while (count > 0 && chars[count - 1] == 0)
            --count;
        // Measured before writing, so the buffer gets its full size in one step and WriteUtf8 has
        // room for all it writes.
        const std::size_t length = oru::detail::Utf8Length(chars, count);
        crypto_utils::wiping_byte_vector_t utf8;
        utf8.resize(length + 1); // zero-filled: the NUL is in place
        oru::detail::WriteUtf8(chars, count, reinterpret_cast<char*>(utf8.data()));
        out->swap(utf8);
        return oru::codes::no_error;
    } catch (...) {
        out->clear();
        return oru::CurrentExceptionToResult();
    }
}

} // namespace updater_engine
