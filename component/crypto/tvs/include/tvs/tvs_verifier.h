// The verifier: trusted roots, a revocation checker and the signatures catalogs loaded into it, and
// the core operations that verify objects, load catalogs and validate revocation databases.
//
// Every operation first checks the library's initialisation count (tvsErrNotInitialized). Problems
// of a signature never make an operation fail: they end as tvsErrUntrusted with the reasons in the
// flags the callbacks report. Failures are missing arguments (-3), out of memory (-7), the read
// callback's failures, unacceptable trusted roots and negative callback results.
#pragma once

#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_types.h"

#include <cstdint>

struct TvsVerifier;
struct TvsRevocationChecker;

// One digest of a catalog hash set: an owned copy.
struct TvsCatalogDigest {
    std::uint8_t* bytes;
    std::uint32_t size;
};

// A hash set of a loaded catalog: its hash id (0 when the algorithm is not recognised or has
// parameters), its digests and their count.
struct TvsCatalogHashSet {
    TvsHashAlgorithm hash;
    TvsCatalogDigest* digests;
    std::uint32_t count;
};

// One trusted signer of a loaded catalog (owned copies of the serial numbers and purposes) with the
// chain and time-stamp words its signer info was accepted with.
struct TvsCatalogEntry {
    TvsSlice signer_serial;
    TvsSlice root_serial;
    TvsSlice* purposes;
    std::uint32_t purpose_count;
    std::uint32_t chain_flags;
    std::uint32_t timestamp_flags;
};

// -3 without roots, with a count of 0, without checker, out pointer or callbacks (or a callbacks
// record without its table); -7; a root's refusal (-4 unparsable, -6 not a self-issued CA with a key
// identifier, -13 a wrong self-signature); a negative OnVerifierCreated. The verifier holds its own
// reference to the checker.
TvsResult TvsCreateVerifier_Ex(const TvsSlice* roots, std::uint32_t count, TvsRevocationChecker* checker,
                               TvsResultCallbacks* callbacks, TvsVerifier** verifier);
// A new verifier sharing the source's roots and checker, with a copy of its catalogs.
TvsResult TvsCloneVerifier(const TvsVerifier* source, TvsVerifier** clone);
// -3 without a verifier, else 0.
TvsResult TvsFreeVerifier(TvsVerifier* verifier);

// 0 trusted, tvsErrUntrusted verified but not trusted, or a failure. A purpose (DER content octets of
// an identifier) may be empty; the callbacks must be given.
TvsResult TvsVerifyObjectByCallback_Ex(TvsVerifier* verifier, const std::uint8_t* purpose,
                                       std::uint32_t purpose_length, TvsResultCallbacks* callbacks,
                                       TvsReadCallback read, void* reader);
// As above; the object's digests D become the digest of D followed by the additional content.
TvsResult TvsVerifyObjectByCallbackWithAdditionalContent_Ex(TvsVerifier* verifier, TvsReadCallback read,
                                                            void* reader, const std::uint8_t* content,
                                                            std::uint32_t content_length,
                                                            const std::uint8_t* purpose,
                                                            std::uint32_t purpose_length,
                                                            TvsResultCallbacks* callbacks);
// Reads a signatures catalog through the callback and adds it to this verifier (never to its
// clones): 0, tvsErrUntrusted when no signer of the catalog is trusted (the verifier is then
// unchanged), -14 for a catalog above 4 GiB - 1, or a failure.
TvsResult TvsLoadSignaturesCatalogByCallback(TvsVerifier* verifier, TvsReadCallback read, void* reader,
                                             TvsResultCallbacks* callbacks);
// 0 when the database's embedded signature is trusted under that root (revocation checks skipped),
// tvsErrUntrusted when not, or a failure.
TvsResult TvsValidateRevocationDatabase(const std::uint8_t* database, std::uint32_t length,
                                        const std::uint8_t* root, std::uint32_t root_length,
                                        TvsResultCallbacks* callbacks);
