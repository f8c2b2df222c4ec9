// ITvsTrustedRootProvider and ITvsTestRootProvider: where the signature services get the DER root
// certificates of a trust class, and the test roots that extend them.
#pragma once

#include "rtl/object.h"
#include "rtl/vector.h"

#include <cstdint>

namespace crypto::tvs {

// One DER certificate, and a list of them.
using RootCertificate = oru::types::vector_t<std::uint8_t>;
using RootCertificates = oru::types::vector_t<RootCertificate>;

// The word a test-root provider returns with its roots.
enum TestRootHandlingPolicyFlags : std::uint32_t {
    TestRootHandlingPolicyNone = 0,
    // The test roots are required roots: a revocation database must exist for them.
    CrlMustExist = 0x1,
};

} // namespace crypto::tvs

struct ITvsTrustedRootProvider : oru::IObject {
    static constexpr oru::iid_t IID = 0x915313e9;

    // 0 and one certificate per root of the class (what `*roots` held is replaced), or a failure such
    // as 0x8000004c for a class without roots (`*roots` untouched).
    virtual oru::ResultCode GetTrustedRootCertificates(std::uint32_t class_id,
                                                       crypto::tvs::RootCertificates* roots) = 0;

protected:
    ~ITvsTrustedRootProvider() = default;
};

struct ITvsTestRootProvider : oru::IObject {
    static constexpr oru::iid_t IID = 0x25f2ee25;

    // 0, the test roots of the class (possibly none) and the policy word for them.
    virtual oru::ResultCode GetTestRootCertificates(std::uint32_t class_id,
                                                    crypto::tvs::RootCertificates* roots,
                                                    std::uint32_t* policy) = 0;

protected:
    ~ITvsTestRootProvider() = default;
};
