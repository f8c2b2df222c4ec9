// product_platform::ITvsAdditionalRootsLoader: how the bridge hands roots to its file-based trusted-root
// provider: the test roots that the test-root loader found, and further roots under a 32-bit id.
#pragma once

#include "tvs/itvs_trusted_root_provider.h"

#include <cstdint>

namespace product_platform {

struct ITvsAdditionalRootsLoader : oru::IObject {
    static constexpr oru::iid_t IID = 0xf1eb3ebc;

    // An empty list changes nothing; otherwise the list replaces the earlier test roots.
    virtual oru::ResultCode SetTestRoots(const crypto::tvs::RootCertificates& roots) = 0;
    // An empty list changes nothing; otherwise the roots are appended to those kept under `id`.
    virtual oru::ResultCode AddTrustedRoots(std::uint32_t id, const crypto::tvs::RootCertificates& roots) = 0;

protected:
    ~ITvsAdditionalRootsLoader() = default;
};

} // namespace product_platform
