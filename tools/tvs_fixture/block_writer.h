// Embedded signature blocks: marker 0D 0A 3D 21, a 16-character base64 header of 12 bytes (version 1,
// flags, 0, 24-bit payload length, CRC-32 of the stored payload, 0, 0), the stored payload, "%%".
#pragma once

#include "der_writer.h"

#include <cstdint>

namespace tvs_fixture {

struct BlockOptions {
    bool base64 = false;                // store the payload as base64 text (flag bit 0)
    bool wrong_crc = false;             // a CRC that does not match the stored payload
    bool no_trailer = false;            // "##" in place of "%%"
    std::uint32_t announced_length = 0; // a payload length other than the real one (0: the real one)
    std::uint8_t version = 1;
};

Bytes Block(const Bytes& payload, const BlockOptions& options = {});
// The standard CRC-32 (bit by bit, independent of any table).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);
std::string Base64(const Bytes& data);
// Deterministic filler bytes without any 0x0D (so no marker can start inside them).
Bytes Filler(std::size_t length, std::uint32_t seed);

} // namespace tvs_fixture

namespace tvs_fixture {

// `size` bytes of content ending in one valid block with a payload of `payload_size` bytes.
Bytes SignedObject(std::size_t size, std::size_t payload_size);
// `size` bytes full of blocks that can never be valid: every `spacing` bytes a marker with a valid
// header announcing `announced` payload bytes (with "%%" where each would end, so that each one's CRC
// is examined), the whole ending in one valid block.
Bytes FakeBlockObject(std::size_t size, std::size_t spacing, std::uint32_t announced);

} // namespace tvs_fixture
