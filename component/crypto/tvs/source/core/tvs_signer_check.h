// The checks of a SignedData's signer infos: signed attributes, signature, certificate chain and the
// time-stamp token every signer must carry. Structural defects of the signature become flags through
// the state machine, never failures.
#pragma once

#include "tvs/tvs_cms.h"
#include "tvs/tvs_list.h"
#include "tvs_state_machine.h"

#include <cstdint>

// 0 when the attributes hold exactly one contentType equal to `content_type`, one messageDigest equal
// to `digest` and, when `time` is given, one signingTime equal to it (other types are ignored); -18
// when one of them differs; -4 for anything else (an empty list, a repeated or missing attribute, a
// value count other than one, a value of the wrong form).
TvsResult TvsCheckSignedAttributes(const TvsList* attributes, const TvsSlice* content_type,
                                   const TvsSlice* digest, const std::uint64_t* time);
// Checks the signer infos of one SignedData that use the machine's hash id.
TvsResult TvsCheckSignerInfos(TvsStateMachine* machine, const TvsSignedData* signed_data);
// Checks one signer info (the chain list must be empty).
TvsResult TvsCheckSignerInfo(TvsStateMachine* machine, TvsList* chain, const TvsList* certificates,
                             const TvsSignerInfo* signer_info, const TvsSlice* content_type,
                             const TvsSlice* content_digest);
// Checks the time-stamp token (its loaded SignedData) of a content signer with signature value
// `signature`, signed at `signing_time`; the verdict goes into the machine's time-stamp word.
TvsResult TvsCheckTimeStamp(std::uint64_t signing_time, const TvsSlice* signature, TvsStateMachine* machine,
                            const TvsSignedData* token);
