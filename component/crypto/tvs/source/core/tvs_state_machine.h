// The verification state machines between the signature checks and the result callbacks: one for
// embedded signatures and revocation databases, one for signatures catalogs.
//
// States: 0 idle (outside any SignedData), 4 inside a SignedData between signer infos, 3 inside a
// signer info outside any chain, 1 building the content chain, 2 building the time-stamp chain.
// SignedDataStarted -> 4, SignerInfoStarted -> 3, BeginContentChain -> 1, EndContentChain -> 3,
// BeginTimestampChain -> 2, EndTimestampChain -> 3, SignerInfoChecked -> 4, SignedDataChecked -> 0.
// Operations that take objects give -3 when one is missing; one that needs a state it is not in -8.
#pragma once

#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_list.h"
#include "tvs_verifier_internal.h"

#include <cstdint>

enum : std::uint32_t {
    tvsStateIdle = 0,
    tvsStateContentChain = 1,
    tvsStateTimestampChain = 2,
    tvsStateSignerInfo = 3,
    tvsStateSignedData = 4,
};

struct TvsStateMachine;

struct TvsStateMachineOperations {
    TvsVerifier* (*GetVerifier)(TvsStateMachine* machine);
    // The usage chain validation checks: the verification mode in state 1, 3 in state 2, else 0.
    std::uint32_t (*GetChainMode)(TvsStateMachine* machine);
    TvsResult (*CheckEntryRevocation)(TvsStateMachine* machine, const TvsSlice* root_serial,
                                      const TvsSlice* signer_serial, std::uint32_t* flags);
    TvsResult (*AddFlags)(TvsStateMachine* machine, std::uint32_t flags);
    TvsResult (*OnSignCheckFailure)(TvsStateMachine* machine, const TvsCertificateRecord* certificate,
                                    const TvsCertificateRecord* issuer);
    TvsResult (*OnChainIncomplete)(TvsStateMachine* machine, std::uint32_t flags, const TvsList* chain);
    TvsResult (*OnChainComplete)(TvsStateMachine* machine, const TvsList* chain);
    TvsResult (*OnChainValidated)(TvsStateMachine* machine, const TvsList* chain, std::uint32_t flags);
    TvsResult (*BeginContentChain)(TvsStateMachine* machine);
    TvsResult (*CheckPurposes)(TvsStateMachine* machine, const TvsSlice* purposes, std::uint32_t count,
                               std::uint32_t* flags);
    TvsResult (*EndContentChain)(TvsStateMachine* machine, const TvsList* chain, std::uint32_t flags);
    TvsResult (*BeginTimestampChain)(TvsStateMachine* machine);
    TvsResult (*EndTimestampChain)(TvsStateMachine* machine, std::uint32_t flags);
    // 1 while the chain, time-stamp and signer info words are all good.
    int (*IsGood)(TvsStateMachine* machine);
    TvsResult (*SignerInfoStarted)(TvsStateMachine* machine, const TvsSignerInfo* signer_info);
    TvsResult (*SignerInfoChecked)(TvsStateMachine* machine, const TvsSignerInfo* signer_info,
                                   std::uint64_t time, std::uint32_t flags);
    // 1 yes, 0 no, negative a failure.
    TvsResult (*IsNextSignerInfoRequired)(TvsStateMachine* machine);
    TvsResult (*SignedDataStarted)(TvsStateMachine* machine, const TvsSignedData* signed_data);
    TvsResult (*SignedDataChecked)(TvsStateMachine* machine, const TvsSignedData* signed_data,
                                   std::uint32_t flags);
    TvsResult (*IsNextSignedDataRequired)(TvsStateMachine* machine);
};

// A catalog entry in the making: references into the SignedData being checked.
struct TvsCatalogCandidate {
    TvsSlice root_serial;
    TvsSlice signer_serial;
    const TvsSlice* purposes;
    std::uint32_t purpose_count;
    std::uint32_t chain;
    std::uint32_t timestamp;
    std::uint32_t signer;
    std::uint32_t signed_data;
};

struct TvsStateMachine {
    const TvsStateMachineOperations* operations;
    TvsHashAlgorithm hash;
    TvsVerifier* verifier;
    TvsSlice purpose; // embedded machine: the requested purpose (may be empty)
    TvsSlice digest;  // embedded machine: the content digest
    std::uint32_t mode;
    TvsResultCallbacks* callbacks;
    std::uint32_t state;
    // Embedded machine.
    std::uint32_t chain;
    std::uint32_t timestamp;
    std::uint32_t signer;
    std::uint32_t signed_data;         // the SignedData accumulator
    std::uint32_t best_signer[3];      // chain, time-stamp, signer info
    std::uint32_t best_signed_data[4]; // chain, time-stamp, signer info, SignedData
    // Catalog machine.
    TvsCatalogCandidate* current;
    int good;
    TvsList* accepted; // TvsCatalogCandidate pointers accepted in the current SignedData
    TvsList* entries;  // the catalog's accepted candidates
};

// -3 without verifier or callbacks, -7.
TvsResult TvsCreateEmbeddedStateMachine(TvsVerifier* verifier, const TvsSlice* purpose,
                                        const TvsSlice* digest, std::uint32_t mode,
                                        TvsResultCallbacks* callbacks, TvsStateMachine** machine);
TvsResult TvsCreateCatalogStateMachine(TvsVerifier* verifier, TvsResultCallbacks* callbacks,
                                       TvsStateMachine** machine);
// Releases the machine with its lists and current entry (null: nothing).
void TvsFreeStateMachine(TvsStateMachine* machine);
// The embedded machine's verdict: the OR of the best SignedData's four words, Trusted only when all
// four have it.
std::uint32_t TvsEmbeddedStateMachineVerdict(const TvsStateMachine* machine);
