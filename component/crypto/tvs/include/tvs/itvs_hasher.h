// ITvsHasher: a Streebog (GOST R 34.11-2012) hasher of the signature services. Created started;
// a successful finalize stops it until Reset.
#pragma once

#include "rtl/object.h"
#include "tvs/tvs_byte_range.h"
#include "tvs/tvs_types.h"

struct ITvsHasher : oru::IObject {
    static constexpr oru::iid_t IID = 0x19aff4dc;

    virtual oru::ResultCode Reset() = 0;
    virtual oru::ResultCode Update(TvsByteRange data) = 0;
    // 32 or 64; 0 when the hasher cannot answer.
    virtual std::uint32_t GetDigestLength() = 0;
    // tvsGost3411_2012_256 or tvsGost3411_2012_512; 0 when the hasher cannot answer.
    virtual TvsHashAlgorithm GetDigestAlgorithmType() = 0;
    // The digest into a buffer of exactly the digest length.
    virtual oru::ResultCode FinalizeDigest(TvsOutputRange digest) = 0;
    // The digest of (the digest so far, then the additional content).
    virtual oru::ResultCode FinalizeDigestWithAdditionalContent(TvsByteRange additional_content,
                                                                TvsOutputRange digest) = 0;

protected:
    ~ITvsHasher() = default;
};
