/*
 * Assembles embedded signature blocks and test objects that contain them. Block encodes the
 * payload if asked, computes the checksum over the stored form, and puts marker, header, payload
 * and trailer together. The object makers surround such blocks with Filler bytes, whose fixed
 * seeds make each object repeatable. FakeBlockObject also reuses the front of a block made by
 * Block as a decoy, so both depend on the same 20-byte layout of marker and header.
 */
#include "block_writer.h"

#include <algorithm>

namespace tvs_fixture {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string Base64(const Bytes& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // The last group may have one or two bytes, and '=' fills the places without data: the
        // single byte 0x4D becomes "TQ==". The 12 header bytes divide by three, so the header is
        // 16 characters without padding.
        const std::size_t n = data.size() - i < 3 ? data.size() - i : 3;
        std::uint32_t v = data[i] << 16;
        if (n > 1)
            v |= data[i + 1] << 8;
        if (n > 2)
            v |= data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += n > 1 ? alphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? alphabet[v & 63] : '=';
    }
    return out;
}

Bytes Block(const Bytes& payload, const BlockOptions& options) {
    const Bytes stored = options.base64 ? Text(Base64(payload)) : payload;
    // The length counts the payload before encoding, while the checksum covers what is stored.
    // Three payload bytes in base64 are announced as 3 although 4 characters follow.
    const std::uint32_t length =
        options.announced_length ? options.announced_length : static_cast<std::uint32_t>(payload.size());
    std::uint32_t crc = Crc32(stored.data(), stored.size());
    // Flipping one bit guarantees a value that differs from the real checksum.
    if (options.wrong_crc)
        crc ^= 0x00010000u;
    // Numbers are stored low byte first, so a length of 0x012345 becomes 45 23 01. The field has
    // 24 bits, so a payload must stay below 16 MiB for its length to fit.
    const Bytes header{options.version,
                       static_cast<std::uint8_t>(options.base64 ? 1 : 0),
                       0,
                       static_cast<std::uint8_t>(length),
                       static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(length >> 16),
                       static_cast<std::uint8_t>(crc),
                       static_cast<std::uint8_t>(crc >> 8),
                       static_cast<std::uint8_t>(crc >> 16),
                       static_cast<std::uint8_t>(crc >> 24),
                       0,
                       0};
    Bytes block{0x0D, 0x0A, 0x3D, 0x21};
    const std::string text = Base64(header);
    block.insert(block.end(), text.begin(), text.end());
    block.insert(block.end(), stored.begin(), stored.end());
    block.push_back(options.no_trailer ? '#' : '%');
    block.push_back(options.no_trailer ? '#' : '%');
    return block;
}

Bytes Filler(std::size_t length, std::uint32_t seed) {
    Bytes out(length);
    // A xorshift state of zero would stay zero for good, and the added 1 gives seed 0 a usable
    // start.
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::uint8_t b = static_cast<std::uint8_t>(x >> 8);
        out[i] = b == 0x0D ? 0x0E : b;
    }
    return out;
}

} // namespace tvs_fixture

namespace tvs_fixture {

Bytes SignedObject(std::size_t size, std::size_t payload_size) {
    const Bytes block = Block(Filler(payload_size, 7));
    // The block is never cut: when size is smaller than the block, the result is the block alone
    // and longer than asked.
    Bytes object = Filler(size > block.size() ? size - block.size() : 0, 11);
    object.insert(object.end(), block.begin(), block.end());
    return object;
}

Bytes FakeBlockObject(std::size_t size, std::size_t spacing, std::uint32_t announced) {
    const Bytes tail = Block(Filler(64, 13));
    Bytes object = Filler(size, 17);
    // A fake header whose CRC is wrong for whatever its payload turns out to be.
    BlockOptions fake;
    fake.wrong_crc = true;
    fake.announced_length = announced;
    const Bytes empty = Block({}, fake);
    // Takes the 4 marker bytes and 16 header characters. The checksum of an empty payload is 0, so
    // the flipped bit makes the header claim 0x00010000.
    const Bytes header(empty.begin(), empty.begin() + 20);
    // Decoys stay in front of the valid block. Its 64 payload bytes need 86 in all, so a size of
    // 1000 leaves 914 for them.
    const std::size_t end = size > tail.size() ? size - tail.size() : 0;
    // The spacing is the loop's step and must be above zero. Positions rise, so a later header may
    // overwrite the trailer of an earlier one.
    for (std::size_t at = 0; at + 20 <= end; at += spacing) {
        std::copy(header.begin(), header.end(), object.begin() + static_cast<std::ptrdiff_t>(at));
        const std::size_t trailer = at + 20 + announced;
        if (trailer + 2 <= end) {
            object[trailer] = '%';
            object[trailer + 1] = '%';
        }
    }
    object.resize(end);
    object.insert(object.end(), tail.begin(), tail.end());
    return object;
}

} // namespace tvs_fixture
