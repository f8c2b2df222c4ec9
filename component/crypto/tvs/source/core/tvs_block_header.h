// The first 20 bytes of an embedded signature block: marker and header.
#pragma once

#include <cstdint>

struct TvsBlockHeader {
    std::uint32_t flags;
    std::uint32_t payload_length; // decoded length with flag bit 0
    std::uint32_t stored_length;
    std::uint32_t crc;
};

constexpr std::uint8_t tvsSignatureMarker[4] = {0x0D, 0x0A, 0x3D, 0x21};

// True when `bytes` (at least 20) start with the marker and a header that decodes to exactly 12 bytes
// with version 1 and a payload length that is not 0.
bool TvsReadBlockHeader(const std::uint8_t* bytes, TvsBlockHeader* header);
