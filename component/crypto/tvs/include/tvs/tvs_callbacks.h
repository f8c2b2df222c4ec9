// The result callbacks through which the core reports every step of a verification, verifier creation
// and revocation-database check, and the core's status collector that turns them into the verdict.
//
// A callbacks record is any record whose first field points to a table of 26 entries; the core calls
// each entry with the record first. An entry may be empty: the core then skips the call, and the two
// questions count as yes. A negative result stops the operation in progress with that value.
#pragma once

#include "tvs/tvs_types.h"

#include <cstdint>

struct TvsCertificateEntry;
struct TvsCertificateRecord;
struct TvsList;
struct TvsSignedData;
struct TvsSignerInfo;
struct TvsCatalogEntry;
struct TvsCatalogHashSet;
struct TvsRevocationChecker;
struct TvsRevocationCheckerEntry;
struct TvsRevocationDb;
struct TvsResultCallbackTable;

struct TvsResultCallbacks {
    const TvsResultCallbackTable* table;
};

// The database index OnRdbLoadFailed gives for the container itself.
constexpr std::uint32_t tvsRdbContainerIndex = 0xFFFFFFFF;

// The 26 entries, in this order. A chain is a list of TvsCertificateRecord pointers, the signer's
// certificate first and the trusted root last.
struct TvsResultCallbackTable {
    // 0: at the end of TvsCreateVerifier_Ex.
    TvsResult (*OnVerifierCreated)(TvsResultCallbacks* record, const TvsCertificateEntry* roots,
                                   std::uint32_t count, TvsRevocationChecker* checker);
    // 1: at the end of TvsCreateRevocationChecker.
    TvsResult (*OnRevocationCheckerCreated)(TvsResultCallbacks* record,
                                            const TvsRevocationCheckerEntry* entries, std::uint32_t count);
    // 2: after the object was read.
    TvsResult (*OnContentProcessed)(TvsResultCallbacks* record, std::uint64_t checked_content_size,
                                    std::uint64_t embedded_container_size, std::uint64_t total_size,
                                    TvsHashAlgorithm hash, std::uint32_t digest_length,
                                    const std::uint8_t* digest_before_block, const std::uint8_t* digest_whole,
                                    const std::uint8_t* purpose, std::uint32_t purpose_length);
    // 3: for each catalog entry tried for a matching hash.
    TvsResult (*OnHashFound)(TvsResultCallbacks* record, const TvsCatalogEntry* entry, std::uint32_t flags);
    // 4: before a signer info is checked.
    TvsResult (*OnSignerInfoStarted)(TvsResultCallbacks* record, const TvsSignerInfo* signer_info);
    // 5: a chain link's signature failed.
    TvsResult (*OnCertificateSignCheckFailure)(TvsResultCallbacks* record,
                                               const TvsCertificateRecord* certificate,
                                               const TvsCertificateRecord* issuer);
    // 6 to 9: a content or time-stamp chain reached a trusted root, or cannot be completed.
    TvsResult (*OnContentChainComplete)(TvsResultCallbacks* record, const TvsList* chain);
    TvsResult (*OnContentChainIncomplete)(TvsResultCallbacks* record, const TvsList* chain);
    TvsResult (*OnTimestampChainComplete)(TvsResultCallbacks* record, const TvsList* chain);
    TvsResult (*OnTimestampChainIncomplete)(TvsResultCallbacks* record, const TvsList* chain);
    // 10, 11: after a complete chain was validated.
    TvsResult (*OnValidatedContentChain)(TvsResultCallbacks* record, const TvsList* chain,
                                         std::uint32_t flags);
    TvsResult (*OnValidatedTimestampChain)(TvsResultCallbacks* record, const TvsList* chain,
                                           std::uint32_t flags);
    // 12: after a signer info.
    TvsResult (*OnSignerInfoChecked)(TvsResultCallbacks* record, const TvsSignerInfo* signer_info,
                                     std::uint64_t signing_time, std::uint32_t chain_flags,
                                     std::uint32_t timestamp_flags, std::uint32_t signer_info_flags);
    // 13: before each signer info: 1 go on, 0 stop the walk, negative fail.
    TvsResult (*IsNextSignerInfoRequired)(TvsResultCallbacks* record);
    // 14, 15: before and after a SignedData.
    TvsResult (*OnSignedDataStarted)(TvsResultCallbacks* record, const TvsSignedData* signed_data);
    TvsResult (*OnSignedDataChecked)(TvsResultCallbacks* record, const TvsSignedData* signed_data,
                                     std::uint32_t flags);
    // 16: before each SignedData: 1 go on, 0 stop the walk, negative fail.
    TvsResult (*IsNextSignedDataRequired)(TvsResultCallbacks* record);
    // 17: after an embedded signature; the flags always have Signed and Embedded.
    TvsResult (*OnEmbeddedSignatureChecked)(TvsResultCallbacks* record, std::uint32_t flags);
    // 18: at the end of an object or catalog check.
    TvsResult (*OnFinalResult)(TvsResultCallbacks* record, int trusted);
    // 19: before each revocation database's signature check.
    void (*Reset)(TvsResultCallbacks* record);
    // 20: for each database accepted; a negative result drops that database without failing.
    TvsResult (*OnRevocationDbLoad)(TvsResultCallbacks* record, const TvsRevocationDb* database);
    // 21: after the object reader was created.
    TvsResult (*OnFileFormat)(TvsResultCallbacks* record, TvsFileFormat format);
    // 22: for each revocation problem; `index` is tvsRdbContainerIndex for the container.
    void (*OnRdbLoadFailed)(TvsResultCallbacks* record, const char* message, const std::uint8_t* hierarchy_id,
                            std::uint32_t hierarchy_id_length, std::uint32_t index, TvsResult result);
    // 23: for each trusted root refused (not for out of memory).
    TvsResult (*OnCertificateParsingFailed)(TvsResultCallbacks* record, std::uint32_t index,
                                            const std::uint8_t* der, std::uint32_t length);
    // 24: before additional content is mixed into the digests.
    TvsResult (*OnAdditionalContent)(TvsResultCallbacks* record, const std::uint8_t* content,
                                     std::uint32_t length, TvsHashAlgorithm hash, std::uint32_t digest_length,
                                     const std::uint8_t* digest_before_block,
                                     const std::uint8_t* digest_whole);
    // 25: for each hash set of a catalog being loaded.
    TvsResult (*OnHashContainer)(TvsResultCallbacks* record, const TvsCatalogHashSet* hash_set);
};

// The core's status collector: its own callbacks table and the best partial verdicts seen so far.
struct TvsVerificationStatus {
    TvsResultCallbacks callbacks;
    // Best signer info of the current SignedData.
    std::uint32_t signer_chain;
    std::uint32_t signer_timestamp;
    std::uint32_t signer_info;
    // Best SignedData.
    std::uint32_t signed_data_chain;
    std::uint32_t signed_data_timestamp;
    std::uint32_t signed_data_signer;
    std::uint32_t signed_data;
    std::uint32_t embedded_signature;
    // Best catalog hash.
    std::uint32_t catalog_chain;
    std::uint32_t catalog_timestamp;
    std::uint32_t catalog_hash;
    std::uint64_t checked_content_size;
    std::uint64_t embedded_container_size;
    std::uint64_t total_size;
    std::uint32_t trusted_signer_infos;
    std::uint32_t trusted_signed_datas;
    std::uint32_t catalog_hashes;
    TvsFileFormat file_format;
};

// What a verification gives its caller.
struct TvsVerificationResult {
    std::uint64_t checked_content_size;
    std::uint64_t embedded_container_size;
    std::uint32_t flags;
    TvsFileFormat file_format;
};

// The collector's table (the one TvsVerificationStatusInit installs).
const TvsResultCallbackTable* TvsVerificationStatusTable();
// Installs the collector's table and clears every other field; the collector's Reset clears the fields.
void TvsVerificationStatusInit(TvsVerificationStatus* status);
// The verdict: the better (by rank) of the embedded verdict and the best catalog hash; a result that
// is Trusted by a catalog reports the total size as checked size and no container.
void TvsVerificationStatusGetResult(const TvsVerificationStatus* status, TvsVerificationResult* result);
