// DER reading (X.690 distinguished encoding, as far as the core applies it) and the X.509 times.
//
// Every function reads from a cursor (a slice it advances on success; after a failure its position is
// unspecified) and returns 1 for success and 0 for failure, except AsndExpectConstructed, which
// returns a parser status. Results are slices into the caller's bytes; nothing is copied.
#pragma once

#include "tvs/tvs_types.h"

#include <cstdint>

// Tag words: bits 31-30 the class, bit 29 the constructed flag, bits 28-0 the tag number.
enum : std::uint32_t {
    tvsTagBoolean = 1,
    tvsTagInteger = 2,
    tvsTagBitString = 3,
    tvsTagOctetString = 4,
    tvsTagNull = 5,
    tvsTagObjectIdentifier = 6,
    tvsTagUtcTime = 23,
    tvsTagGeneralizedTime = 24,
    tvsTagSequence = 0x20000010,
    tvsTagSet = 0x20000011,
    tvsTagContext0 = 0x80000000,
    tvsTagContext1 = 0x80000001,
    tvsTagContext2 = 0x80000002,
    tvsTagContext0Constructed = 0xA0000000,
    tvsTagContext1Constructed = 0xA0000001,
    tvsTagContext2Constructed = 0xA0000002,
    tvsTagContext3Constructed = 0xA0000003,
    tvsTagConstructedBit = 0x20000000,
};

// Calendar fields of a time; fraction in 100 ns units (0 to 9,999,999).
struct TvsTimeFields {
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint32_t fraction;
};

// 100 ns ticks of 1970-01-01 00:00:00 UTC (ticks count from 1601-01-01 00:00:00 UTC).
constexpr std::uint64_t tvsUnixEpochTicks = 116444736000000000ull;

// The identifier octets; high tag numbers 31 to 0x1FFFFFFF in minimal base-128 form.
int AsndReadTag(TvsSlice* cursor, std::uint32_t* tag);
// `count` bytes as one big-endian number (count at most 8).
int AsndReadBigEndian(TvsSlice* cursor, std::uint64_t* value, std::uint32_t count);
// One whole element: definite minimal length of at most 4 length octets. Any out pointer may be null;
// the element slice covers identifier, length and content octets. The cursor moves only on success.
int AsndReadElement(TvsSlice* cursor, TvsSlice* element, std::uint32_t* tag, std::uint32_t* header_length);
// One element of tag word `tag`; `content` (may be null) gets its content octets.
int AsndExpect(TvsSlice* cursor, TvsSlice* content, std::uint32_t tag);
// 1 when the next element has tag word `tag`; the cursor does not move; 0 on an empty cursor.
int AsndPeekTag(const TvsSlice* cursor, std::uint32_t tag);
// Reads the element as AsndExpect when the next tag word is `tag` (present = 1); otherwise leaves
// the cursor alone (present = 0) and succeeds.
int AsndReadOptional(TvsSlice* cursor, TvsSlice* content, int* present, std::uint32_t tag);
// Parser status: 2 unless `tag` has the constructed bit; otherwise as AsndExpect, 0 or 2.
int AsndExpectConstructed(TvsSlice* cursor, TvsSlice* content, std::uint32_t tag);
// The content octets of a non-negative, minimally encoded INTEGER that fits 64 bits.
int AsndReadUInt64(const TvsSlice* content, std::uint64_t* value);
// A GeneralizedTime YYYYMMDDHHMMSS[.f+]Z (fractions only when allowed; no trailing zero digit).
int AsndReadGeneralizedTime(TvsSlice* cursor, std::uint64_t* ticks, int fraction_allowed);
// An X.509 Time: UTCTime YYMMDDHHMMSSZ (YY 50-99 is 19YY, else 20YY) or GeneralizedTime without
// fractions.
int AsndReadTime(TvsSlice* cursor, std::uint64_t* ticks);
int AsndTimeFieldsValid(const TvsTimeFields* fields);
// Ticks of valid fields; a second of 60 lands on the next minute's first second.
std::uint64_t AsndTimeFieldsToTicks(const TvsTimeFields* fields);
// 1 when the slice has exactly `length` bytes equal to `bytes`.
int AsndBlobEqual(const TvsSlice* slice, const void* bytes, std::uint32_t length);
// Whether the two slices hold the same bytes (a null `a` holds none).
inline bool AsndSliceEqual(const TvsSlice* a, const TvsSlice& b) {
    return AsndBlobEqual(a, b.data, b.length) != 0;
}
inline bool AsndSliceEqual(const TvsSlice& a, const TvsSlice& b) {
    return AsndSliceEqual(&a, b);
}
// 1 when the bytes are exactly one element of tag word `tag` (nothing before or after it); `content`
// (may be null) gets its content octets. 0 otherwise, also for null bytes.
int AsndExpectExactly(const TvsSlice* bytes, TvsSlice* content, std::uint32_t tag);
// 1 for a BOOLEAN's content of exactly one octet, 0x00 (false) or 0xFF (true), with the value in
// `value`; 0 for any other octet or length.
int AsndReadBooleanContent(const TvsSlice* content, int* value);
