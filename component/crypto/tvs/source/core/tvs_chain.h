// Certificate chains: from the signer's certificate up to a trusted root by key identifiers, each link's
// signature verified, then the whole path validated at the signing time for its usage.
#pragma once

#include "tvs/tvs_certificate.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_list.h"
#include "tvs/tvs_revocation.h"
#include "tvs_state_machine.h"

#include <cstdint>

// At most this many certificates of a SignedData in one chain (the root makes one more).
constexpr std::uint32_t tvsChainCarriedLimit = 10;

// Builds the chain of `signer` into the empty list `chain` (TvsCertificateRecord pointers, not owned)
// and reports it through the machine: complete chains are validated with the verifier's checker for
// the machine's chain mode. -3 when the list is not empty; otherwise 0 or a failure of a callback, the
// checker or an allocation.
TvsResult TvsBuildChain(TvsStateMachine* machine, const TvsList* certificates, std::uint64_t time,
                        const TvsSignerInfo* signer, TvsList* chain);
// The last certificate of a chain (signer first, root last): its trusted root.
inline const TvsCertificateRecord* TvsChainRoot(const TvsList* chain) {
    return static_cast<const TvsCertificateRecord*>(chain->sentinel.previous->element);
}
// The first certificate whose subject key identifier equals the key identifier, or null.
const TvsCertificateRecord* TvsFindCertificateByKeyId(const TvsList* certificates, const TvsSlice* key_id);
// The first trusted root whose subject key identifier equals the key identifier, or null.
const TvsCertificateRecord* TvsFindRootByKeyId(const TvsVerifier* verifier, const TvsSlice* key_id);
// Validates a chain (signer first, root last) for a usage mode at a time; the problems are flags.
// -3 without a chain or with fewer than 2 certificates; the checker's failure is passed on.
TvsResult TvsValidateChain(TvsRevocationChecker* checker, std::uint32_t mode, std::uint64_t time,
                           const TvsList* chain, std::uint32_t* flags);
