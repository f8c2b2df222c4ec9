// The core's Streebog hasher (GOST R 34.11-2012, 256- and 512-bit digests) and its operations.
//
// A hasher is started by creation and by reset and stops with a successful finalisation; update and
// finalisation need it started. One thread at a time uses a hasher.
#pragma once

#include "tvs/tvs_types.h"

#include <cstddef>
#include <cstdint>

struct TvsHasher;

// The operations table, in this order.
struct TvsHasherOperations {
    TvsHashAlgorithm (*algorithm)(const TvsHasher* hasher);
    std::uint32_t (*digest_length)(const TvsHasher* hasher);
    TvsResult (*update)(TvsHasher* hasher, const std::uint8_t* data, std::size_t length);
    TvsResult (*finalize)(TvsHasher* hasher, std::uint8_t* output, std::uint32_t output_length);
    TvsResult (*reset)(TvsHasher* hasher);
    TvsResult (*clone)(const TvsHasher* hasher, TvsHasher** clone);
    void (*free)(TvsHasher* hasher);
};

struct TvsHasher {
    const TvsHasherOperations* operations;
    std::uint32_t started;
    void* context; // the GOST primitives' Streebog state (owned)
};

// Core operations; each fails with tvsErrNotInitialized while the library is not initialised.
// -3 without out pointer or for an algorithm other than 1 or 2; -7 out of memory; -12 when the
// primitives fail.
TvsResult TvsCreateHasher(TvsHashAlgorithm algorithm, TvsHasher** hasher);
// -3 without a hasher; otherwise frees it and returns 0.
TvsResult TvsFreeHasher(TvsHasher* hasher);
// -3 without a hasher or with no data and a non-zero length; -2 when not started.
TvsResult TvsUpdateHasher(TvsHasher* hasher, const std::uint8_t* data, std::size_t length);
// -3 without hasher or output or when the output length is not the digest length; -2 when not
// started. Success stops the hasher.
TvsResult TvsFinalizeHasher(TvsHasher* hasher, std::uint8_t* output, std::uint32_t output_length);
// 32 or 64; 0 without a hasher or when the library is not initialised.
std::uint32_t TvsGetHasherDigestLength(const TvsHasher* hasher);
// tvsGost3411_2012_256 or tvsGost3411_2012_512; 0 without a hasher or when the library is not
// initialised.
TvsHashAlgorithm TvsGetHasherAlgorithm(const TvsHasher* hasher);
// Whether the hasher is started (takes updates and a finalisation); false without a hasher.
bool TvsIsHasherStarted(const TvsHasher* hasher);
// -3 without a hasher; success starts the hasher.
TvsResult TvsResetHasher(TvsHasher* hasher);
// The digest of (digest of the content so far, then the additional content), into `output`; the
// hasher is stopped, also when a step fails. Arguments as TvsFinalizeHasher, and -3 with no content and
// a non-zero length.
TvsResult TvsFinalizeHasherWithAdditionalContent(TvsHasher* hasher, const std::uint8_t* content,
                                                 std::uint32_t content_length, std::uint8_t* output,
                                                 std::uint32_t output_length);

// Core-internal operations.
// The steps of TvsFinalizeHasherWithAdditionalContent without its checks (the caller makes them):
// finalise into `output`, reset, feed that digest and then the content, finalise again into `output`,
// each stopping at the first failure. Only success stops the hasher; a failure leaves the output partly
// written and the started flag as it was.
TvsResult TvsFinishWithAdditionalContent(TvsHasher* hasher, const std::uint8_t* content,
                                         std::uint32_t content_length, std::uint8_t* output,
                                         std::uint32_t output_length);
// The digest of everything fed so far, taken from a clone: the hasher itself is untouched.
TvsResult TvsHasherSnapshot(const TvsHasher* hasher, std::uint8_t* output, std::uint32_t length);
// Replaces the digest D in `digest` by the digest of D followed by the additional content.
TvsResult TvsRehashWithAdditionalContent(TvsHasher* hasher, const std::uint8_t* content,
                                         std::uint32_t content_length, std::uint8_t* digest,
                                         std::uint32_t digest_length);
// A newly allocated digest (released with TvsFree) of `length` bytes.
TvsResult TvsDigestOf(TvsHashAlgorithm algorithm, const std::uint8_t* data, std::uint32_t length,
                      std::uint8_t** digest, std::uint32_t* digest_length);
// -4 when the element is not an EncapsulatedContentInfo; otherwise the digest of its eContent (empty
// when absent).
TvsResult TvsDigestOfEncapsulatedContent(TvsHashAlgorithm algorithm, const TvsSlice* element,
                                         std::uint8_t** digest, std::uint32_t* digest_length);
// The digest of the signed attributes re-tagged as a SET OF (0x31 then the [0] element from its
// second octet); -4 when the element is empty or does not start with 0xA0.
TvsResult TvsDigestSignedAttributes(TvsHashAlgorithm algorithm, const TvsSlice* element,
                                    std::uint8_t** digest, std::uint32_t* digest_length);
