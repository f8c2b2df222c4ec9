// ITvsService (class 0x314b9bd4): signature verifiers for a trust class, with the trusted and test
// roots of that class and the revocation checks of the current revocation container.
#pragma once

#include "tvs/itvs_signature_verifier.h"

#include <cstdint>

namespace oru {
struct IServiceLocator;
}

// Exactly one of the two values; any other is refused with 0x80000046.
enum CreateVerifierOptions : std::uint32_t {
    // A failure to obtain the revocation container fails the creation.
    RevocationDatabaseIsRequired = 1,
    // Such a failure is traced and the checker is built without revocation data.
    RevocationDatabaseIsOptional = 2,
};

struct ITvsService : oru::IObject {
    static constexpr oru::iid_t IID = 0x498b121b;

    // 0 and a new verifier in `*verifier` (what it held is released), or a failure, `*verifier`
    // untouched.
    virtual oru::ResultCode CreateVerifier(std::uint32_t class_id, std::uint32_t options,
                                           ITvsSignatureVerifier** verifier) = 0;

protected:
    ~ITvsService() = default;
};

namespace crypto::tvs::service {

constexpr oru::clsid_t tvs_service_class = 0x314b9bd4;

// The creation of the service over the locator (ITvsTrustedRootProvider and the tracer required,
// ITvsTestRootProvider optional): 0 and the new service (one reference) in `*out`, or the failure,
// traced through the locator with "oruCreateObject: ", `*out` untouched.
oru::ResultCode CreateTvsService(oru::IServiceLocator* locator, oru::IObject** out) noexcept;

} // namespace crypto::tvs::service
