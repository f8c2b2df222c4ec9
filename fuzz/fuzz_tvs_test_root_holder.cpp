// libFuzzer target: the test-root holder's JSON text through the loader's reading step over a memory
// stream, then the build-day window for a fixed current time. A refused text gives a code and no
// certificates; an accepted one gives a window answer of 0, "less than" or "more than".
#include "rtl/memory_io.h"
#include "rtl/result_code.h"
#include "test_root_loader/json_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    oru::IIO* raw = nullptr;
    if (oru::Failed(oru::CreateMemoryIO(nullptr, &raw)))
        return 0;
    const auto stream = oru::objptr_t<oru::IIO>::Attach(raw);
    std::uint32_t written = 0;
    if (size)
        stream->Write(data, static_cast<std::uint32_t>(size), &written);
    stream->Seek(0, 0, nullptr);

    crypto::tvs::test_root_loader::JsonLoader loader(nullptr);
    std::uint64_t build_date = 0;
    crypto::tvs::RootCertificates roots;
    const oru::ResultCode rc = loader.LoadDataFromModule(stream.get(), &build_date, &roots);
    if (oru::Failed(rc)) {
        if (!roots.empty())
            std::abort(); // no partial result
        return 0;
    }
    for (const auto& root : roots)
        if (root.empty())
            std::abort(); // every decoded certificate holds bytes
    try {
        const oru::ResultCode window = loader.CheckWindow(133932528000000000ull, build_date);
        if (window != 0 && window != oru::codes::less_than && window != oru::codes::more_than)
            std::abort();
    } catch (...) {
        std::abort(); // an accepted build date always has a calendar day
    }
    return 0;
}
