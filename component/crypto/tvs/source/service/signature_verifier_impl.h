// TvsSignatureVerifierImpl: the framework verifier over one core verifier, with the catalog loader
// as its second interface (one reference count).
#pragma once

#include "common_objects/core_library_object_base.h"
#include "common_objects/revocation_checker_ref.h"
#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "tvs/itvs_signature_verifier.h"

struct TvsVerifier;

namespace crypto::tvs::service {

class TvsSignatureVerifierImpl : public common_objects::TracerHolder,
                                 public common_objects::CoreLibraryObjectBase,
                                 public ITvsSignatureVerifier,
                                 public ITvsSignaturesCatalogLoader {
public:
    using interfaces = oru::interface_list<ITvsSignatureVerifier, ITvsSignaturesCatalogLoader>;

    // A core verifier over the roots and the checker (whose reference is given back on every path).
    // Throws oru::ResultCodeException when the library count or the core refuses.
    TvsSignatureVerifierImpl(oru::ITracer* tracer, const TvsSlice* roots, std::uint32_t count,
                             common_objects::RevocationCheckerRef checker);
    // A clone of the source core verifier: shared roots and checker, a copy of its catalogs.
    TvsSignatureVerifierImpl(oru::ITracer* tracer, const TvsVerifier* source);
    ~TvsSignatureVerifierImpl();

    oru::ResultCode VerifyObject(oru::IIO* stream, TvsByteRange purpose,
                                 ITvsVerificationResult** result) noexcept override;
    oru::ResultCode VerifyObjectWithAdditionalContent(oru::IIO* stream, TvsByteRange additional_content,
                                                      TvsByteRange purpose,
                                                      ITvsVerificationResult** result) noexcept override;
    oru::ResultCode Clone(ITvsSignatureVerifier** clone) noexcept override;
    oru::ResultCode LoadExternalSignaturesCatalog(oru::IIO* stream) noexcept override;

private:
    // Both checks: `function` names the calling operation in its trace lines.
    oru::ResultCode Verify(const char* function, oru::IIO* stream, const TvsByteRange* additional_content,
                           TvsByteRange purpose, ITvsVerificationResult** result) noexcept;

    TvsVerifier* m_core;
};

using TvsSignatureVerifierObject = oru::Object<TvsSignatureVerifierImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::service
