// Verdict flag words: how partial verdicts (per chain, time-stamp, signer info, SignedData, catalog
// hash) are written, merged and ranked.
#pragma once

#include <cstdint>

// The bits of a verdict word. A word is good while it has no bit of 0x100 or above.
namespace VerificationResultFlags {
constexpr std::uint32_t Signed = 0x1;
constexpr std::uint32_t Trusted = 0x2;
constexpr std::uint32_t Embedded = 0x4;
constexpr std::uint32_t Catalog = 0x8;
constexpr std::uint32_t RevocationCheckSkipped = 0x10;
constexpr std::uint32_t CounterSignatureUsed = 0x20;
constexpr std::uint32_t SignatureValueNotMatched = 0x100;
constexpr std::uint32_t MalformedContent = 0x200;
constexpr std::uint32_t IncompleteChain = 0x400;
constexpr std::uint32_t Revoked = 0x800;
constexpr std::uint32_t Expired = 0x1000;
constexpr std::uint32_t InvalidExtension = 0x2000;
constexpr std::uint32_t UnconsumedCriticalExtension = 0x4000;
constexpr std::uint32_t InvalidUsage = 0x8000;
constexpr std::uint32_t InvalidIssuer = 0x10000;
constexpr std::uint32_t InvalidBasicContraints = 0x20000;
constexpr std::uint32_t InvalidPurpose = 0x40000;
constexpr std::uint32_t InvalidCertificateSign = 0x80000;
} // namespace VerificationResultFlags

// 1 while the word has no bit of 0x100 or above.
inline int TvsFlagsGood(std::uint32_t flags) {
    return flags < 0x100;
}

// x OR y, with Trusted kept only when both have it (so merging with 0 removes Trusted).
std::uint32_t TvsMergeFlags(std::uint32_t x, std::uint32_t y);

// A time-stamp word as it enters a merge: a word that is not zero takes CounterSignatureUsed first.
std::uint32_t TvsTimestampWord(std::uint32_t timestamp_flags);

// Lower is better: 9 for 0; 8 without Signed or with SignatureValueNotMatched, MalformedContent or
// InvalidExtension; 7 IncompleteChain; 6 InvalidUsage, InvalidIssuer or InvalidBasicContraints; 5
// Revoked or Expired; 4 InvalidPurpose; 3 UnconsumedCriticalExtension; 1 Trusted with
// RevocationCheckSkipped; 0 Trusted; 2 otherwise. A candidate replaces the best only when it ranks
// strictly lower.
int TvsRankFlags(std::uint32_t flags);
