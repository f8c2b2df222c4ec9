// ITvsSignatureVerifier and ITvsSignaturesCatalogLoader: one verifier object with both interfaces
// (one reference count). A check returns 0 with a result (trusted), 0x80000106 with a result
// (finished, not trusted) or any other code without one.
#pragma once

#include "rtl/io.h"
#include "tvs/itvs_verification_result.h"
#include "tvs/tvs_byte_range.h"

struct ITvsSignatureVerifier : oru::IObject {
    static constexpr oru::iid_t IID = 0xebe47402;

    // `purpose` is a certificate purpose's DER content octets (may be empty). On the two finished
    // outcomes the result is stored into `*result` (what it held is overwritten, not released: pass an
    // empty place), or released when `result` is null.
    virtual oru::ResultCode VerifyObject(oru::IIO* stream, TvsByteRange purpose,
                                         ITvsVerificationResult** result) = 0;
    virtual oru::ResultCode VerifyObjectWithAdditionalContent(oru::IIO* stream,
                                                              TvsByteRange additional_content,
                                                              TvsByteRange purpose,
                                                              ITvsVerificationResult** result) = 0;
    // A further verifier sharing the trusted roots and the revocation checker; what `*clone` held is
    // released.
    virtual oru::ResultCode Clone(ITvsSignatureVerifier** clone) = 0;

protected:
    ~ITvsSignatureVerifier() = default;
};

struct ITvsSignaturesCatalogLoader : oru::IObject {
    static constexpr oru::iid_t IID = 0xeebdd11b;

    // Reads an external signatures catalog and keeps it for later checks of this verifier (not of
    // clones made before); 0x80000106 when no signer of the catalog is trusted.
    virtual oru::ResultCode LoadExternalSignaturesCatalog(oru::IIO* stream) = 0;

protected:
    ~ITvsSignaturesCatalogLoader() = default;
};
