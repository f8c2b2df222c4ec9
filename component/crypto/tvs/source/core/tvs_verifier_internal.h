// The verifier's layout and the verification context, shared by the units of the verification flow.
#pragma once

#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_verifier.h"

#include <atomic>
#include <cstdint>

// What a verifier shares with its clones; read-only apart from the reference count.
struct TvsVerifierShared {
    TvsHashAlgorithm hash; // always Streebog 256
    TvsCertificateEntry* roots;
    std::uint32_t root_count;
    TvsRevocationChecker* checker; // one reference held
    std::atomic<std::uint32_t> references;
};

// One loaded signatures catalog.
struct TvsCatalog {
    TvsCatalogHashSet* sets;
    std::uint32_t set_count;
    TvsCatalogEntry* entries;
    std::uint32_t entry_count;
};

struct TvsVerifier {
    TvsCatalog** catalogs; // this verifier's own, in load order
    std::uint32_t catalog_count;
    TvsVerifierShared* shared;
};

// The usage a chain is validated for.
enum : std::uint32_t {
    tvsUsageObject = 2,             // content signer of an object
    tvsUsageTimestamp = 3,          // time-stamp signer
    tvsUsageRevocationDatabase = 4, // signer of a revocation database
};

// One verification operation.
struct TvsVerificationContext {
    TvsVerifier* verifier;
    const std::uint8_t* purpose;
    std::uint32_t purpose_length;
    std::uint32_t mode;
    TvsResultCallbacks* callbacks;
};

// An owned copy of the bytes (an empty slice for none); false when it cannot be had.
bool TvsCopySlice(const TvsSlice& source, TvsSlice* copy);
// Fills `entry` with owned copies of the serials and purposes and the two words; false (the parts
// copied stay in the entry for TvsCatalogFree) when memory runs out.
bool TvsCatalogEntryFill(const TvsSlice& signer_serial, const TvsSlice& root_serial, const TvsSlice* purposes,
                         std::uint32_t purpose_count, std::uint32_t chain_flags,
                         std::uint32_t timestamp_flags, TvsCatalogEntry* entry);
// Releases a catalog record and everything it owns (null: nothing).
void TvsCatalogFree(TvsCatalog* catalog);
// A deep copy: -7 when any part cannot be had.
TvsResult TvsCatalogCopy(const TvsCatalog* source, TvsCatalog** copy);
