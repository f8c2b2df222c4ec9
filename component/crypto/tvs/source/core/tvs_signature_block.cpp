/*
 * Parses, checks, finds and unpacks signature blocks held in memory. A block is a 4-byte marker,
 * 16 base64 characters of header, the stored payload and a closing "%%". TvsReadBlockHeader
 * decodes the header for both the check and the payload extraction, which then compare lengths and
 * the CRC of the stored bytes. The two searches differ: one looks for the marker alone, even cut
 * off at the end of the buffer, the other for the last block the finder reports.
 */
#include "tvs/tvs_signature_block.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_base64.h"
#include "tvs/tvs_crc32.h"
#include "tvs/tvs_library.h"
#include "tvs_block_finder.h"
#include "tvs_block_header.h"

#include <cstring>

// Needs 20 readable bytes, which the caller has to ensure. The header is written only when the
// function returns true.
bool TvsReadBlockHeader(const std::uint8_t* bytes, TvsBlockHeader* header) {
    if (std::memcmp(bytes, tvsSignatureMarker, 4) != 0)
        return false;
    char text[17];
    std::memcpy(text, bytes + 4, 16);
    text[16] = 0;
    std::uint8_t decoded[13];
    // Sixteen base64 characters carry 12 bytes; padded text decodes to fewer and is refused. The
    // size test comes first so that decoding cannot overrun the array.
    if (Base64DecodedSize(text) > sizeof(decoded) || Base64Decode(decoded, text) != 12)
        return false;
    // The length is 24 bits, low byte first: 0x10, 0x27, 0x00 gives 10000. This bound also keeps
    // the sums and the base64 size below within 32 bits.
    const std::uint32_t length = decoded[3] | decoded[4] << 8 | decoded[5] << 16;
    if (decoded[0] != 1 || length == 0)
        return false;
    header->flags = decoded[1];
    header->payload_length = length;
    // Flag bit 0 means the payload is stored as base64, in whole groups of four characters: 10
    // bytes take (10 + 2) / 3 * 4 = 16.
    header->stored_length = (decoded[1] & 1) ? (length + 2) / 3 * 4 : length;
    // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach the
    // sign bit.
    header->crc = decoded[6] | decoded[7] << 8 | decoded[8] << 16 | std::uint32_t{decoded[9]} << 24;
    return true;
}

TvsResult TvsSignatureBlockCheck(const std::uint8_t* bytes, std::uint32_t count,
                                 std::uint32_t* block_length) {
    if (!bytes || !block_length || count < tvsSignatureBlockOverhead)
        return tvsErrInvalidArgument;
    TvsBlockHeader header;
    if (!TvsReadBlockHeader(bytes, &header))
        return tvsErrInvalidSignature;
    const std::uint32_t total = header.stored_length + tvsSignatureBlockOverhead;
    // The full length is reported here too, so the caller knows how many bytes to supply before
    // trying again. Bytes after a complete block are ignored.
    if (total > count) {
        *block_length = total;
        return tvsIncompleteSignature;
    }
    const std::uint8_t* stored = bytes + 20;
    if (stored[header.stored_length] != '%' || stored[header.stored_length + 1] != '%' ||
        Crc32(stored, header.stored_length) != header.crc)
        return tvsErrInvalidSignature;
    *block_length = total;
    return tvsOk;
}

// Returns how many marker bytes match at *position: 4 for a whole marker, 1 to 3 when the buffer
// ends inside one, 0 for none. If the last two of 100 bytes begin a marker, the result is 2 at
// position 98.
std::uint32_t TvsFindSignatureMarker(const std::uint8_t* bytes, std::uint32_t count,
                                     std::uint32_t* position) {
    if (!bytes || !position)
        return 0;
    const std::uint8_t* end = bytes + count;
    for (const std::uint8_t* p = bytes; p < end;) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, tvsSignatureMarker[0], end - p));
        if (!p)
            break;
        const std::uint32_t rest = static_cast<std::uint32_t>(end - p);
        const std::uint32_t n = rest < 4 ? rest : 4;
        if (std::memcmp(p, tvsSignatureMarker, n) == 0) {
            *position = static_cast<std::uint32_t>(p - bytes);
            return n;
        }
        ++p;
    }
    return 0;
}

namespace {

// Keeps the latest report only, since each call overwrites the one before.
struct LastBlock : TvsBlockFinder::Listener {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    bool found = false;
    TvsResult OnBlock(std::uint64_t block_offset, std::uint32_t block_length) override {
        offset = block_offset;
        length = block_length;
        found = true;
        return tvsOk;
    }
};

} // namespace

TvsResult TvsFindLastSignatureBlock(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* position,
                                    std::uint32_t* block_length) {
    // A block of exactly the overhead would have an empty payload, which the header check refuses,
    // so the smallest candidate is one byte longer.
    if (!bytes || !position || !block_length || count <= tvsSignatureBlockOverhead)
        return tvsSignatureNotFound;
    LastBlock last;
    TvsBlockFinder finder(&last);
    // The whole buffer goes in as one final pass starting at offset 0, so the reported offsets are
    // positions in the buffer and fit 32 bits.
    const TvsResult rc = finder.Advance(bytes, 0, count, true);
    if (rc < 0)
        return rc;
    if (!last.found)
        return tvsSignatureNotFound;
    *position = static_cast<std::uint32_t>(last.offset);
    *block_length = last.length;
    return tvsOk;
}

TvsResult TvsGetSignatureBlockPayload(const std::uint8_t* block, std::uint32_t block_length,
                                      std::uint8_t** payload, std::uint32_t* payload_length) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    // The length test must stay ahead of the trailer tests, which index back from the end.
    if (!block || !payload || !payload_length || block_length <= tvsSignatureBlockOverhead ||
        std::memcmp(block, tvsSignatureMarker, 4) != 0 || block[block_length - 2] != '%' ||
        block[block_length - 1] != '%')
        return tvsErrInvalidArgument;
    TvsBlockHeader header;
    // Unlike TvsSignatureBlockCheck, this wants the exact length. Comparing it before the CRC
    // keeps the checksum inside the block.
    if (!TvsReadBlockHeader(block, &header) ||
        block_length != header.stored_length + tvsSignatureBlockOverhead ||
        Crc32(block + 20, header.stored_length) != header.crc)
        return tvsErrInvalidFormat;
    // A payload stored as is gets copied, so in both forms the caller receives its own allocation
    // to free.
    if ((header.flags & 1) == 0) {
        auto* copy = static_cast<std::uint8_t*>(TvsAlloc(header.stored_length));
        if (!copy)
            return tvsErrBadAlloc;
        std::memcpy(copy, block + 20, header.stored_length);
        *payload = copy;
        *payload_length = header.stored_length;
        return tvsOk;
    }
    // The stored text, copied with a terminating NUL, decodes into payload length + 3 bytes.
    auto* text = static_cast<char*>(TvsAlloc(std::size_t{header.stored_length} + 1));
    if (!text)
        return tvsErrBadAlloc;
    std::memcpy(text, block + 20, header.stored_length);
    text[header.stored_length] = 0;
    // For a payload of 10 the 16 stored characters can stand for up to 12 bytes, and the capacity
    // is 13. The decoded count must still equal the payload length in the header.
    const std::uint32_t capacity = header.payload_length + 3;
    TvsResult rc = tvsOk;
    std::uint8_t* decoded = nullptr;
    if (Base64DecodedSize(text) > capacity) {
        rc = tvsErrInvalidFormat;
    } else if (!(decoded = static_cast<std::uint8_t*>(TvsAlloc(capacity)))) {
        rc = tvsErrBadAlloc;
    } else if (Base64Decode(decoded, text) != header.payload_length) {
        rc = tvsErrInvalidFormat;
    }
    TvsFree(text);
    if (rc != tvsOk) {
        TvsFree(decoded);
        return rc;
    }
    *payload = decoded;
    *payload_length = header.payload_length;
    return tvsOk;
}
