// IInternalFactory: the one stateless factory through which the service creates its verifiers and
// revocation checker factories, finds the CRL provider and checks a revocation database against a
// root for the checker factory.
#pragma once

#include "common_objects/revocation_checker_ref.h"
#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_revocation_checker_factory.h"
#include "tvs/itvs_signature_verifier.h"
#include "tvs/tvs_types.h"

#include <cstdint>

namespace oru {
struct IServiceLocator;
struct ITracer;
} // namespace oru

namespace crypto::tvs::service {

class IInternalFactory {
public:
    virtual ~IInternalFactory() = default;

    // A verifier over the roots [begin, end) (valid for the call) and the checker (handed over,
    // released on every path). What `*verifier` held is released on success.
    virtual oru::ResultCode CreateSignatureVerifier(oru::ITracer* tracer, const TvsSlice* begin,
                                                    const TvsSlice* end,
                                                    common_objects::RevocationCheckerRef checker,
                                                    ITvsSignatureVerifier** verifier) noexcept = 0;
    // The locator's CRL provider, or its failure code (traced) with `*provider` untouched.
    virtual oru::ResultCode GetCrlProvider(oru::ITracer* tracer, oru::IServiceLocator* locator,
                                           ITvsCrlProvider** provider) noexcept = 0;
    // A checker factory over the container [begin, end) (empty: without revocation data).
    virtual oru::ResultCode
    CreateRevocationCheckerFactory(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                   ITvsTestRootProvider* test, const std::uint8_t* begin,
                                   const std::uint8_t* end,
                                   ITvsRevocationCheckerFactory** factory) noexcept = 0;
    // 0 when the core accepts the database's signature under the root, else the mapped core result
    // (0x80000106 for an untrusted one).
    virtual oru::ResultCode ValidateRevocationDatabase(oru::ITracer* tracer,
                                                       const std::uint8_t* database_begin,
                                                       const std::uint8_t* database_end,
                                                       const std::uint8_t* root_begin,
                                                       const std::uint8_t* root_end) noexcept = 0;
};

// The process-wide instance; never null.
IInternalFactory* GetInternalFactory();

} // namespace crypto::tvs::service
