// JsonLoader: the steps of loading a test-root holder ("tvs_test_roots.json": JSON text followed by the
// embedded signature block that signs it).
#pragma once

#include "rtl/io.h"
#include "rtl/objptr.h"
#include "rtl/storage.h"
#include "rtl/tracer.h"
#include "tvs/tvs_test_root_loader.h"

namespace crypto::tvs::test_root_loader {

// The largest difference of whole days from the build day to the current time that is accepted.
constexpr std::int64_t max_days_after_build = 14;
// The earliest: one day before the build day.
constexpr std::int64_t min_days_after_build = -1;

class JsonLoader {
public:
    explicit JsonLoader(oru::ITracer* tracer) noexcept
        : m_tracer(tracer) {}

    oru::ResultCode LoadTestRoots(ITvsSignatureVerifier* verifier, const oru::basic_string_t<char16_t>& path,
                                  std::uint64_t now, RootCertificates* roots, TvsByteRange purpose);
    oru::ResultCode VerifyModuleSignature(ITvsSignatureVerifier* verifier, TvsByteRange purpose,
                                          oru::IIO* stream, std::uint64_t* checked_size);
    oru::ResultCode LoadDataFromModule(oru::IIO* stream, std::uint64_t* build_date, RootCertificates* roots);
    // The window rule: 0 when `now` lies from one day before the build day's midnight to 14 whole days
    // after it, 0x80000064 before, 0x80000065 after.
    oru::ResultCode CheckWindow(std::uint64_t now, std::uint64_t build_date);

private:
    oru::ResultCode GetValueByName(oru::IStorage* node, const char* name, std::uint32_t* out);
    oru::ResultCode GetValueByName(oru::IStorage* node, const char* name, std::int32_t* out);
    oru::ResultCode GetValueByIndex(oru::IStorage* node, std::uint32_t index, oru::wstring_t* out);

    oru::objptr_t<oru::ITracer> m_tracer;
};

} // namespace crypto::tvs::test_root_loader
