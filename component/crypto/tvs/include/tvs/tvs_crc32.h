// CRC-32/ISO-HDLC (reflected, polynomial 0xEDB88320; the CRC of IEEE 802.3 and zlib).
#pragma once

#include <cstdint>

// The CRC of `length` bytes; 0 for a null pointer whatever the length.
std::uint32_t Crc32(const void* bytes, std::uint32_t length);

// The CRC register: Crc32 is TvsCrc32Update(0xFFFFFFFF, ...) ^ 0xFFFFFFFF.
std::uint32_t TvsCrc32Update(std::uint32_t reg, const std::uint8_t* bytes, std::uint64_t length);

// The register's linear step over `length` zero bytes applied to `reg` (reg * x^(8 length) mod P).
// A register is affine in its start: after a stretch of n bytes, reg(end) = shift(reg(start), n)
// ^ reg_from_zero(stretch), so the CRC of a stretch follows from the register at both of its ends.
std::uint32_t TvsCrc32Shift(std::uint32_t reg, std::uint64_t length);

// The CRC-32 of the stretch between two registers taken `length` bytes apart on one running register.
std::uint32_t TvsCrc32OfStretch(std::uint32_t reg_at_start, std::uint32_t reg_at_end, std::uint64_t length);
