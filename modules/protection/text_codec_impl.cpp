/*
 * Converts text between UTF-16 units held as bytes and UTF-8, and makes protected strings from it.
 * Both directions walk the input twice with the same strict reader: the first walk validates and
 * measures, the second writes into a buffer of exactly that size. Encoding drops one closing NUL
 * unit and decoding adds one. A protected string is the UTF-8 text, sealed by Seal and then
 * written in Base64. Malformed input is refused with an exception, which only MakeProtectedString
 * turns into a result code.
 */
#include "text_codec_impl.h"

#include "aes_gcm.h"
#include "wiping_byte_vector.h"

#include "rtl/exceptions.h"

#include <cstring>

namespace protection_module {

namespace {

const char source_path[] = "protection/text_codec_impl";

[[noreturn]] void Refuse(std::int32_t line) {
    throw oru::ResultCodeException(source_path, line, oru::codes::invalid_argument);
}

// Copies the unit out with memcpy because the byte pointer need not be aligned for char16_t; the
// unit is read in the machine's own byte order.
char16_t UnitAt(const std::uint8_t* bytes, std::size_t i) noexcept {
    char16_t unit;
    std::memcpy(&unit, bytes + i * sizeof unit, sizeof unit);
    return unit;
}

// Calls f(code point) for each character of UTF-16 units; refuses an unpaired surrogate.
template <class F>
void ForEachUtf16(const std::uint8_t* bytes, std::size_t units, F f) {
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = UnitAt(bytes, i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate at the very end gets 0 as its partner, which fails the range check
            // below and is refused like any other unpaired one.
            const std::uint32_t low = i + 1 < units ? UnitAt(bytes, i + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                Refuse(__LINE__);
            // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            f(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            // Skips the low surrogate that was just used; the loop's own step would otherwise meet
            // it again and refuse it as unpaired.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            Refuse(__LINE__);
        } else {
            f(u);
        }
    }
}

// Calls f(code point) for each character of well-formed UTF-8; refuses anything else.
template <class F>
void ForEachUtf8(const std::uint8_t* p, std::size_t n, F f) {
    for (std::size_t i = 0; i < n;) {
        const std::uint32_t lead = p[i];
        std::size_t length;
        std::uint32_t cp;
        // The smallest code point that needs this many bytes, used below to refuse overlong forms.
        std::uint32_t min;
        if (lead < 0x80) {
            f(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, min = 0x10000;
        } else {
            Refuse(__LINE__);
        }
        // The loop keeps i below n, so the subtraction cannot wrap; this check keeps the reads of
        // the following bytes inside the input.
        if (n - i < length)
            Refuse(__LINE__);
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                Refuse(__LINE__);
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The bytes C0 80 decode to 0, which is below the minimum of 0x80 for two bytes, so they
        // are refused. Surrogate values and anything above 0x10FFFF are refused as well.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            Refuse(__LINE__);
        f(cp);
        i += length;
    }
}

// Used both to measure and to choose the form written, so the two walks in EncodeText cannot
// disagree on a length.
std::size_t Utf8Size(std::uint32_t cp) noexcept {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

void EncodeText(const std::uint8_t* first, const std::uint8_t* last,
                crypto_utils::wiping_byte_vector_t& out) {
    const std::size_t bytes = first && last > first ? static_cast<std::size_t>(last - first) : 0;
    if (bytes % sizeof(char16_t) != 0)
        Refuse(__LINE__);
    // Only one closing NUL is dropped; earlier ones are encoded as zero bytes. Null or empty input
    // has no units and gives an empty result, while an odd number of bytes has been refused above.
    std::size_t units = bytes / sizeof(char16_t);
    if (units > 0 && UnitAt(first, units - 1) == 0)
        --units; // the NUL unit that ends the text is not encoded
    std::size_t size = 0;
    ForEachUtf16(first, units, [&](std::uint32_t cp) { size += Utf8Size(cp); });
    out.resize(size);
    std::uint8_t* p = out.data();
    // Writes without checking for space, relying on the measured size. For example, U+00E9 takes
    // two bytes: 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
    ForEachUtf16(first, units, [&](std::uint32_t cp) {
        switch (Utf8Size(cp)) {
        case 1:
            *p++ = static_cast<std::uint8_t>(cp);
            break;
        case 2:
            *p++ = static_cast<std::uint8_t>(0xC0 | (cp >> 6));
            *p++ = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
            break;
        case 3:
            *p++ = static_cast<std::uint8_t>(0xE0 | (cp >> 12));
            *p++ = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
            break;
        default:
            *p++ = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
            *p++ = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
            break;
        }
    });
}

// Turns each group of three bytes into four characters and fills an incomplete last group with
// "=". The single byte 0x4D gives v = 0x4D0000, whose first two six-bit parts are 19 and 16, so
// the text is "TQ==".
oru::wstring_t Base64(const oru::types::vector_t<std::uint8_t>& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    oru::wstring_t text(oru::reserve_tag, (bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) |
                                (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? bytes[i + 2] : 0);
        text.append(static_cast<char16_t>(alphabet[(v >> 18) & 0x3F]));
        text.append(static_cast<char16_t>(alphabet[(v >> 12) & 0x3F]));
        text.append(left > 1 ? static_cast<char16_t>(alphabet[(v >> 6) & 0x3F]) : u'=');
        text.append(left > 2 ? static_cast<char16_t>(alphabet[v & 0x3F]) : u'=');
    }
    return text;
}

} // namespace

oru::types::vector_t<std::uint8_t> TextCodecImpl::Encode(const std::uint8_t* first,
                                                         const std::uint8_t* last) {
    crypto_utils::wiping_byte_vector_t encoded;
    EncodeText(first, last, encoded);
    return encoded.release();
}

oru::types::vector_t<std::uint8_t> TextCodecImpl::Decode(const std::uint8_t* first,
                                                         const std::uint8_t* last) {
    const std::size_t size = first && last > first ? static_cast<std::size_t>(last - first) : 0;
    std::size_t units = 0;
    // Code points from 0x10000 up need a surrogate pair, so they count as two units.
    ForEachUtf8(first, size, [&](std::uint32_t cp) { units += cp >= 0x10000 ? 2 : 1; });
    crypto_utils::wiping_byte_vector_t text;
    // The extra unit is there for empty or null input too, which therefore decodes to a lone NUL
    // of two bytes.
    text.resize((units + 1) * sizeof(char16_t)); // zero-filled: the NUL unit is in place
    std::uint8_t* p = text.data();
    const auto put = [&p](std::uint32_t unit) {
        const char16_t u = static_cast<char16_t>(unit);
        std::memcpy(p, &u, sizeof u);
        p += sizeof u;
    };
    ForEachUtf8(first, size, [&](std::uint32_t cp) {
        if (cp >= 0x10000) {
            // The reverse of the pairing in ForEachUtf16: 0x1F600 - 0x10000 = 0xF600, whose upper
            // bits give D800 + 0x3D = D83D and whose low ten bits give DC00 + 0x200 = DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    });
    return text.release();
}

oru::ResultCode TextCodecImpl::MakeProtectedString(const oru::types::vector_t<std::uint8_t>& text,
                                                   oru::ProtectedString* out) {
    try {
        if (!out)
            return oru::codes::invalid_argument;
        // Holds the plain UTF-8 text, so it is the wiping kind of buffer, whereas the sealed bytes
        // are ciphertext and sit in an ordinary vector.
        crypto_utils::wiping_byte_vector_t encoded;
        EncodeText(text.begin(), text.end(), encoded);
        const oru::types::vector_t<std::uint8_t> sealed = Seal(encoded.begin(), encoded.end());
        // Assigned only once encoding, sealing and Base64 have all succeeded, so a failure in any
        // of them leaves the caller's value untouched.
        out->value = Base64(sealed);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace protection_module
