#include "tvs/tvs_crc32.h"

#include <cstring>

namespace {

constexpr std::uint32_t polynomial = 0xEDB88320;

// Slicing-by-8: table[0] is the byte table of the algorithm, table[k] the step over a byte followed by
// k zero bytes, so eight bytes are folded in per round.
struct SliceTables {
    std::uint32_t t[8][256];
    constexpr SliceTables()
        : t() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ polynomial : c >> 1;
            t[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (std::uint32_t i = 0; i < 256; ++i)
                t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
    }
};

constexpr SliceTables tables;

// a * b modulo the polynomial, in the reflected representation (bit 31 is x^0).
std::uint32_t MultModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t m = 0x80000000u; m != 0; m >>= 1) {
        if (a & m)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ polynomial : b >> 1;
    }
    return product;
}

constexpr std::uint32_t x0 = 0x80000000u; // the polynomial 1
constexpr std::uint32_t x8 = 0x00800000u; // x^8: one zero byte
constexpr unsigned low_bits = 12;
constexpr unsigned high_bits = 13;

// x^(8 j) for j below 2^12, and x^(8 2^12 k) for k below 2^13: a shift over fewer than 2^25 bytes is
// two products.
struct PowerTables {
    std::uint32_t low[1u << low_bits];
    std::uint32_t high[1u << high_bits];
    PowerTables() {
        low[0] = x0;
        for (unsigned j = 1; j < (1u << low_bits); ++j)
            low[j] = MultModP(low[j - 1], x8);
        const std::uint32_t step = MultModP(low[(1u << low_bits) - 1], x8);
        high[0] = x0;
        for (unsigned k = 1; k < (1u << high_bits); ++k)
            high[k] = MultModP(high[k - 1], step);
    }
};

const PowerTables& Powers() {
    static const PowerTables powers; // thread-safe one-time initialisation
    return powers;
}

// x^(8 n) modulo the polynomial.
std::uint32_t PowerOfBytes(std::uint64_t n) {
    const PowerTables& p = Powers();
    constexpr std::uint64_t span = std::uint64_t{1} << (low_bits + high_bits);
    std::uint32_t result = x0;
    if (n >= span) {
        // Square and multiply over whole spans (objects of 32 MiB and more).
        std::uint32_t base = MultModP(p.high[(1u << high_bits) - 1], p.low[(1u << low_bits) - 1]);
        base = MultModP(base, x8); // x^(8 span)
        for (std::uint64_t spans = n / span; spans; spans >>= 1) {
            if (spans & 1)
                result = MultModP(result, base);
            base = MultModP(base, base);
        }
        n %= span;
    }
    result = MultModP(result, p.low[n & ((1u << low_bits) - 1)]);
    return MultModP(result, p.high[n >> low_bits]);
}

} // namespace

std::uint32_t TvsCrc32Update(std::uint32_t reg, const std::uint8_t* p, std::uint64_t length) {
    while (length >= 8) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= reg; // little-endian machine: the first byte is the low byte
        reg = tables.t[7][lo & 0xFF] ^ tables.t[6][(lo >> 8) & 0xFF] ^ tables.t[5][(lo >> 16) & 0xFF] ^
              tables.t[4][lo >> 24] ^ tables.t[3][hi & 0xFF] ^ tables.t[2][(hi >> 8) & 0xFF] ^
              tables.t[1][(hi >> 16) & 0xFF] ^ tables.t[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    while (length--)
        reg = tables.t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return reg;
}

std::uint32_t Crc32(const void* bytes, std::uint32_t length) {
    if (!bytes)
        return 0;
    return TvsCrc32Update(0xFFFFFFFFu, static_cast<const std::uint8_t*>(bytes), length) ^ 0xFFFFFFFFu;
}

std::uint32_t TvsCrc32Shift(std::uint32_t reg, std::uint64_t length) {
    if (reg == 0 || length == 0)
        return reg;
    return MultModP(PowerOfBytes(length), reg);
}

std::uint32_t TvsCrc32OfStretch(std::uint32_t reg_at_start, std::uint32_t reg_at_end, std::uint64_t length) {
    return TvsCrc32Shift(reg_at_start ^ 0xFFFFFFFFu, length) ^ reg_at_end ^ 0xFFFFFFFFu;
}
