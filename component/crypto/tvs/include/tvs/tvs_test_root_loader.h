// The test-root loader: the test root certificates of a signed holder file ("tvs_test_roots.json").
#pragma once

#include "rtl/string.h"
#include "tvs/itvs_signature_verifier.h"
#include "tvs/itvs_trusted_root_provider.h"

#include <cstdint>

namespace oru {
struct ITracer;
}

namespace crypto::tvs::test_root_loader {

// Reads the holder at `path`, has it verified trusted for TvsCertificatePurposeTestCertHolderSign,
// reads its JSON text and checks its build day against `now` (file time: 100-ns units since
// 1601-01-01): accepted from one day before the build day to 14 days after it. 0 and the decoded
// certificates in `*roots` (what it held is replaced), or a failure and `*roots` untouched;
// 0x80000046 for a null verifier or tracer.
oru::ResultCode LoadTestRoots(ITvsSignatureVerifier* verifier, oru::ITracer* tracer,
                              const oru::basic_string_t<char16_t>& path, std::uint64_t now,
                              RootCertificates* roots) noexcept;

} // namespace crypto::tvs::test_root_loader
