// The embedded signature block: a text-safe block that can be appended to any file.
//
//   offset 0   4 bytes     marker 0D 0A 3D 21 (CR, LF, "=", "!")
//   offset 4   16 bytes    header: base64 text of exactly 12 bytes
//   offset 20  stored      stored payload
//   then       2 bytes     "%%"
// Header: version (1), flags (bit 0: payload stored as base64), one byte not interpreted, 24-bit
// little-endian payload length (never 0; with bit 0 the decoded length), CRC-32 of the stored payload
// (little-endian), two bytes not interpreted. The stored length is the payload length, or with bit 0
// the base64 length ((length + 2) / 3 * 4).
//
// The scanner reads an object once, finds its last valid block and computes the digest of the bytes
// before that block and of the whole object. Which block is the last valid one follows one rule: from
// the object's start, a valid block is taken and skipped whole, anything else is content and the
// search goes on at the next byte; the last block taken wins. The scan takes time linear in the
// object's size whatever its content, and memory bounded by the largest block a header can announce.
#pragma once

#include "tvs/tvs_hasher.h"
#include "tvs/tvs_types.h"

#include <cstdint>

constexpr std::uint32_t tvsSignatureBlockOverhead = 22;  // marker, header and "%%"
constexpr std::uint32_t tvsSignatureScanChunk = 1048576; // bytes asked of the read callback at once

// 0 a valid block of `*block_length` bytes starts at `bytes`; 2 the header is valid but more bytes are
// needed (`*block_length` tells how many the block has in all); -3 fewer than 22 bytes or missing
// arguments; -13 anything else.
TvsResult TvsSignatureBlockCheck(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* block_length);

// 4 with the position of the first complete marker; otherwise the length (1 to 3) and position of the
// earliest run at the very end of the bytes that begins the marker; otherwise 0.
std::uint32_t TvsFindSignatureMarker(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* position);

// 0 and the last valid block of the bytes by the rule above; 1 when there is none; -7 out of memory.
TvsResult TvsFindLastSignatureBlock(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* position,
                                    std::uint32_t* block_length);

// Scans an object read through `read` in chunks of up to 1 MiB. Results: the total size (may be
// null); the last valid block as an owned copy (released with TvsFree), its length and offset; with a
// hasher, the digest of the bytes before that block and the digest of the whole object, each into a
// caller buffer of the digest length (either may be null, not both). Returns 0 when a block was found,
// 1 when none was (only the total size and the whole-object digest are given), or a negative result:
// -3 for missing arguments, -7, the read callback's or the hasher's failure.
TvsResult TvsScanSignatureBlocks(TvsReadCallback read, void* reader, std::uint64_t* total_size,
                                 std::uint8_t** block, std::uint32_t* block_length,
                                 std::uint64_t* block_offset, TvsHasher* hasher,
                                 std::uint8_t* digest_before_block, std::uint8_t* digest_whole);

// The block's payload as a new block (released with TvsFree): -1 when the library is not initialised;
// -3 for missing arguments, 22 bytes or fewer, no marker at the start or no "%%" at the end; -4 for a
// bad header, a length that is not stored length + 22, a wrong CRC, or a base64 payload that does not
// decode to the header's length; -7.
TvsResult TvsGetSignatureBlockPayload(const std::uint8_t* block, std::uint32_t block_length,
                                      std::uint8_t** payload, std::uint32_t* payload_length);
