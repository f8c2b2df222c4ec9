/*
 * Checks the CRC-32 functions against a second implementation and against one another. The first
 * test compares one-shot checksums with those of the fixture generator. The second runs the
 * register over a prefix and then over a stretch, and expects the stretch's own CRC to follow from
 * the two register values and the length alone. Shifting over zero bytes is held against really
 * feeding that many zeros.
 */
#include "tvs/tvs_crc32.h"

#include "block_writer.h"
#include "tvs_test_support.h"

namespace {

// The fixture generator's bit-by-bit CRC, independent of the core's tables.
std::uint32_t BitwiseCrc(const std::uint8_t* p, std::size_t n) {
    return tvs_fixture::Crc32(p, n);
}

TEST(TvsCrc32, IsTheStandardCrc) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32(nullptr, 10), 0u);
    std::vector<std::uint8_t> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    // Lengths on both sides of 8 and 16 would show a mistake where a loop over several bytes hands
    // the tail to a byte loop.
    for (std::size_t n : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 999u, 1000u})
        EXPECT_EQ(Crc32(data.data(), static_cast<std::uint32_t>(n)), BitwiseCrc(data.data(), n)) << n;
}

TEST(TvsCrc32, TheCrcOfAStretchFollowsFromTheRegisterAtItsEnds) {
    std::vector<std::uint8_t> data(100000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const struct {
        std::size_t start, length;
    } rows[] = {{0, 0}, {0, 1}, {3, 17}, {100, 4096}, {5, 4095}, {77, 4097}, {1000, 90000}, {0, 100000}};
    // The stretch's CRC must come out the same whatever the register held at the beginning.
    for (std::uint32_t seed : {0xFFFFFFFFu, 0u, 0x12345678u}) {
        for (const auto& r : rows) {
            const std::uint32_t at_start = TvsCrc32Update(seed, data.data(), r.start);
            const std::uint32_t at_end = TvsCrc32Update(at_start, data.data() + r.start, r.length);
            EXPECT_EQ(TvsCrc32OfStretch(at_start, at_end, r.length),
                      BitwiseCrc(data.data() + r.start, r.length))
                << r.start << "+" << r.length;
        }
    }
    // The shift over zero bytes is the register run over zero bytes, also past 32 MiB.
    const std::vector<std::uint8_t> zeros(1000, 0);
    EXPECT_EQ(TvsCrc32Shift(0xDEADBEEFu, 1000), TvsCrc32Update(0xDEADBEEFu, zeros.data(), 1000));
    std::uint32_t reg = 0xDEADBEEFu;
    // This is 33566777 bytes, fed below as 32 blocks of 1 MiB and a last one of 12345.
    const std::uint64_t big = (std::uint64_t{1} << 25) + 12345;
    std::vector<std::uint8_t> block(1 << 20, 0);
    for (std::uint64_t left = big; left;) {
        const std::uint64_t n = left < block.size() ? left : block.size();
        reg = TvsCrc32Update(reg, block.data(), n);
        left -= n;
    }
    EXPECT_EQ(TvsCrc32Shift(0xDEADBEEFu, big), reg);
}

} // namespace
