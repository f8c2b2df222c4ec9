// The verification flow: object reader, scanner, embedded signature, catalogs, status callbacks.
#pragma once

#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_object_reader.h"
#include "tvs_state_machine.h"
#include "tvs_verifier_internal.h"

#include <cstdint>

// One object verification's digests and sizes.
struct TvsHashContext {
    TvsHasher* hasher;
    TvsHashAlgorithm hash;
    std::uint32_t digest_length;
    std::uint8_t* digest_before_block;
    std::uint8_t* digest_whole;
    std::uint32_t block_length;
    std::uint8_t* block;
    std::uint64_t total_size;
    std::uint64_t checked_content_size;
    int trusted;
};

// 0 trusted, tvsErrUntrusted, or a failure. `additional` is the additional content or null.
TvsResult TvsVerifyByReader(const TvsVerificationContext* context, TvsReadCallback read, void* reader,
                            const TvsSlice* additional);
TvsResult TvsVerifyMemory(const TvsVerificationContext* context, const std::uint8_t* bytes,
                          std::uint32_t length);
TvsResult TvsVerifyObject(const TvsVerificationContext* context, TvsReadCallback read,
                          TvsObjectReader* reader, const TvsSlice* additional, TvsFileFormat format);
TvsResult TvsProcessContent(TvsHashContext* hash, const TvsVerificationContext* context,
                            const TvsSlice* additional);
// The flags of the embedded signature payload checked against the digest before the block.
TvsResult TvsCheckEmbeddedSignature(const TvsVerificationContext* context, const std::uint8_t* payload,
                                    std::uint32_t length, const TvsSlice* digest_before_block,
                                    std::uint32_t* flags);
TvsResult TvsCheckEmbeddedSignedData(TvsStateMachine* machine, const TvsSlice* element,
                                     const TvsSlice* digest_before_block);
// Tries a catalog hit's entries in order; the flags of the last entry tried.
TvsResult TvsCheckCatalogEntries(const TvsVerificationContext* context, const TvsSlice* digest,
                                 const TvsCatalogEntry* entries, std::uint32_t count, std::uint32_t* flags);
// Adds a signatures catalog held in memory to the verifier.
TvsResult TvsLoadSignaturesCatalog(TvsVerifier* verifier, const std::uint8_t* bytes, std::uint32_t length,
                                   TvsResultCallbacks* callbacks);
// Reads a whole object through the callback in 64 KiB reads into one growing buffer (released with
// TvsFree): -7 for an object of 0 bytes, -14 once it would pass `limit` bytes, the callback's failure.
TvsResult TvsReadWhole(TvsReadCallback read, void* reader, std::uint64_t limit, std::uint8_t** bytes,
                       std::uint32_t* length);
// The catalog size the 32-bit slices of the core can hold.
constexpr std::uint64_t tvsCatalogSizeLimit = 0xFFFFFFFFull;
// A trusted root as a verifier keeps it: parsed, a self-issued CA with a subject key identifier whose
// self-signature verifies; OnCertificateParsingFailed for a refused one.
TvsResult TvsPrepareTrustedRoot(const TvsSlice* root, std::uint32_t index, TvsResultCallbacks* callbacks,
                                TvsCertificateEntry* entry);
