// Base64 (RFC 4648 alphabet). Decoding takes the leading run of alphabet characters and stops at the
// first byte outside it ("=", white space, the terminating NUL): what follows is ignored.
#pragma once

#include <cstdint>

// The buffer size Base64Decode needs for `text`, terminating NUL included: (n + 3) / 4 * 3 + 1.
std::uint32_t Base64DecodedSize(const char* text);
// Decodes into `out` (Base64DecodedSize bytes), writes a NUL after the bytes and returns their count.
std::uint32_t Base64Decode(std::uint8_t* out, const char* text);
