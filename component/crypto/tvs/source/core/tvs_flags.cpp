/*
 * Combines verification flag words and turns one into a rank from 0, the best, to 9, the worst.
 * Conditions are tested from worst to mildest, so the first match decides.
 */
#include "tvs/tvs_flags.h"

using namespace VerificationResultFlags;

std::uint32_t TvsMergeFlags(std::uint32_t x, std::uint32_t y) {
    // Trusted survives only when both words carry it; every other flag survives from either.
    const std::uint32_t trusted = x & y & Trusted;
    return ((x | y) & ~std::uint32_t{Trusted}) | trusted;
}

std::uint32_t TvsTimestampWord(std::uint32_t timestamp_flags) {
    return timestamp_flags ? timestamp_flags | CounterSignatureUsed : 0;
}

int TvsRankFlags(std::uint32_t flags) {
    if (flags == 0)
        return 9;
    if (!(flags & Signed) || (flags & (SignatureValueNotMatched | MalformedContent | InvalidExtension)))
        return 8;
    if (flags & IncompleteChain)
        return 7;
    if (flags & (InvalidUsage | InvalidIssuer | InvalidBasicContraints))
        return 6;
    if (flags & (Revoked | Expired))
        return 5;
    if (flags & InvalidPurpose)
        return 4;
    if (flags & UnconsumedCriticalExtension)
        return 3;
    if (flags & Trusted)
        return (flags & RevocationCheckSkipped) ? 1 : 0;
    // Signed with none of the faults above, yet not Trusted.
    return 2;
}
