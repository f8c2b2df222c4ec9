/*
 * Decodes the leading run of Base64 characters in a zero-terminated text. Decoding stops at the
 * first character outside the alphabet, so '=' padding and line breaks end the run. Both public
 * functions measure the run with RunLength, so a buffer sized by Base64DecodedSize has room for
 * the bytes and the closing zero that Base64Decode writes.
 */
#include "tvs/tvs_base64.h"

namespace {

struct Table {
    // Bytes outside the alphabet map to 64, one above the largest digit. The terminating zero is
    // among them, so RunLength needs no separate end check.
    std::uint8_t value[256];
    constexpr Table()
        : value() {
        for (int i = 0; i < 256; ++i)
            value[i] = 64;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            value[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
};

constexpr Table table;

std::uint32_t RunLength(const char* text) {
    std::uint32_t n = 0;
    if (text)
        while (table.value[static_cast<std::uint8_t>(text[n])] < 64)
            ++n;
    return n;
}

} // namespace

std::uint32_t Base64DecodedSize(const char* text) {
    const std::uint64_t n = RunLength(text);
    // Rounded up to whole groups: a run of 5 gives 8 / 4 * 3 + 1 = 7, while decoding writes 3
    // bytes and the zero.
    return static_cast<std::uint32_t>((n + 3) / 4 * 3 + 1);
}

std::uint32_t Base64Decode(std::uint8_t* out, const char* text) {
    if (!out)
        return 0;
    const std::uint32_t n = RunLength(text);
    const auto* in = reinterpret_cast<const std::uint8_t*>(text);
    std::uint32_t written = 0;
    std::uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t v = table.value[in[i]] << 18 | table.value[in[i + 1]] << 12 |
                                table.value[in[i + 2]] << 6 | table.value[in[i + 3]];
        out[written++] = static_cast<std::uint8_t>(v >> 16);
        out[written++] = static_cast<std::uint8_t>(v >> 8);
        out[written++] = static_cast<std::uint8_t>(v);
    }
    const std::uint32_t rest = n - i;
    // One leftover character carries only 6 bits, less than a byte, and is dropped; two give one
    // byte, three give two.
    if (rest >= 2) {
        std::uint32_t v = table.value[in[i]] << 18 | table.value[in[i + 1]] << 12;
        if (rest == 3)
            v |= table.value[in[i + 2]] << 6;
        out[written++] = static_cast<std::uint8_t>(v >> 16);
        if (rest == 3)
            out[written++] = static_cast<std::uint8_t>(v >> 8);
    }
    out[written] = 0;
    return written;
}
