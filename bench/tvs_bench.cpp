// Signature library benchmarks, each beside its reference in the same run:
//   - the core hasher against raw libgcrypt Streebog-256 over the same bytes, in 4 KiB and 1 MiB
//     updates (goal: at least 0.95 times the raw speed);
//   - scanning a 256 MiB signed object against one raw Streebog-256 pass over it (goal: at most
//     1.05 times the raw time);
//   - scanning a 64 MiB object full of fake blocks against a 32 MiB one (goal: at most 2.2 times
//     the time: the scan stays linear);
//   - the service hasher (ITvsHasher::Update, with a tracer that refuses level 800 as with tracing
//     off) against raw Streebog-256 in 4 KiB and 1 MiB updates (goal: at least 0.95 times the speed);
//   - ITvsSignatureVerifier::VerifyObject of the 256 MiB signed object through a file stream against
//     one raw pass over the same stream in 1 MiB reads hashed with Streebog-256 (goal: at most 1.1
//     times the time). The object's block carries no CMS signature that could be trusted: the check
//     reads and hashes the object once and ends untrusted (MalformedContent), which is the cost that
//     grows with the size;
//   - the peak heap of VerifyObject over 16 MiB and 256 MiB files, counted by the program's own
//     allocation functions (goal: within 2 MiB of each other).
#include "block_writer.h"
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_signature_block.h"

#include "certificate_writer.h"
#include "openssl_signer.h"
#include "rtl/file_io.h"
#include "service/hasher_impl.h"
#include "service/signature_verifier_impl.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// The program's allocation functions count the bytes in use and their peak, over glibc's own.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace heap {
std::atomic<long long> in_use{0};
std::atomic<long long> peak{0};
void Add(void* p) {
    if (!p)
        return;
    const long long now = in_use += static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}
void Remove(void* p) {
    if (p)
        in_use -= static_cast<long long>(malloc_usable_size(p));
}
} // namespace heap

extern "C" void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    heap::Add(p);
    return p;
}
extern "C" void* calloc(std::size_t n, std::size_t m) {
    void* p = __libc_calloc(n, m);
    heap::Add(p);
    return p;
}
extern "C" void* realloc(void* old, std::size_t n) {
    heap::Remove(old);
    void* p = __libc_realloc(old, n);
    heap::Add(p ? p : old);
    return p;
}
extern "C" void free(void* p) {
    heap::Remove(p);
    __libc_free(p);
}

namespace {

const tvs_fixture::Bytes& Data(std::size_t size) {
    static std::map<std::size_t, tvs_fixture::Bytes> cache;
    auto& d = cache[size];
    if (d.empty())
        d = tvs_fixture::Filler(size, 42);
    return d;
}

const tvs_fixture::Bytes& Signed() {
    static const tvs_fixture::Bytes object = tvs_fixture::SignedObject(256u << 20, 4096);
    return object;
}

const tvs_fixture::Bytes& Fake(std::size_t mib) {
    static std::map<std::size_t, tvs_fixture::Bytes> cache;
    auto& d = cache[mib];
    if (d.empty())
        d = tvs_fixture::FakeBlockObject(mib << 20, 24, 24 * 40000);
    return d;
}

constexpr std::size_t hashed_bytes = 64u << 20;

void RawStreebog(benchmark::State& state) {
    const auto& data = Data(hashed_bytes);
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        gcry_md_hd_t h;
        gcry_md_open(&h, GCRY_MD_STRIBOG256, 0);
        for (std::size_t at = 0; at < data.size(); at += piece)
            gcry_md_write(h, data.data() + at, piece);
        benchmark::DoNotOptimize(gcry_md_read(h, GCRY_MD_STRIBOG256)[0]);
        gcry_md_close(h);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void CoreHasher(benchmark::State& state) {
    const auto& data = Data(hashed_bytes);
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    std::uint8_t digest[32];
    for (auto _ : state) {
        TvsHasher* h = nullptr;
        TvsCreateHasher(tvsGost3411_2012_256, &h);
        for (std::size_t at = 0; at < data.size(); at += piece)
            TvsUpdateHasher(h, data.data() + at, piece);
        TvsFinalizeHasher(h, digest, 32);
        TvsFreeHasher(h);
        benchmark::DoNotOptimize(digest[0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

struct Memory {
    const tvs_fixture::Bytes* bytes;
    static TvsResult Read(void* c, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                          std::uint32_t* read) {
        const auto* b = static_cast<Memory*>(c)->bytes;
        const std::uint64_t n = offset < b->size() ? std::min<std::uint64_t>(size, b->size() - offset) : 0;
        std::memcpy(buffer, b->data() + offset, n);
        *read = static_cast<std::uint32_t>(n);
        return 0;
    }
};

void Scan(benchmark::State& state, const tvs_fixture::Bytes& object) {
    Memory source{&object};
    std::uint8_t before[32], whole[32];
    for (auto _ : state) {
        TvsHasher* h = nullptr;
        TvsCreateHasher(tvsGost3411_2012_256, &h);
        std::uint8_t* block = nullptr;
        std::uint32_t length = 0;
        std::uint64_t offset = 0, total = 0;
        if (TvsScanSignatureBlocks(Memory::Read, &source, &total, &block, &length, &offset, h, before,
                                   whole) != 0)
            state.SkipWithError("no block found");
        TvsFree(block);
        TvsFreeHasher(h);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * object.size()));
}

void RawPassOverSigned(benchmark::State& state) {
    const auto& object = Signed();
    for (auto _ : state) {
        gcry_md_hd_t h;
        gcry_md_open(&h, GCRY_MD_STRIBOG256, 0);
        gcry_md_write(h, object.data(), object.size());
        benchmark::DoNotOptimize(gcry_md_read(h, GCRY_MD_STRIBOG256)[0]);
        gcry_md_close(h);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * object.size()));
}

void ScanSigned(benchmark::State& state) {
    Scan(state, Signed());
}

void ScanFake(benchmark::State& state) {
    Scan(state, Fake(static_cast<std::size_t>(state.range(0))));
}

// A tracer that takes levels up to 700 and throws the lines away.
class InfoTracer : public oru::ITracer {
public:
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override {
        if (!record || (!*record && level > 700))
            return oru::codes::not_matched;
        *record = static_cast<char*>(std::realloc(*record, size));
        return 0;
    }
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t) override {
        std::free(record);
        return 0;
    }
};

InfoTracer info_tracer;

void ServiceHasher(benchmark::State& state) {
    const auto& data = Data(hashed_bytes);
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    std::uint8_t digest[32];
    for (auto _ : state) {
        ITvsHasher* h =
            crypto::tvs::service::TvsHasherObject::New(nullptr, &info_tracer, tvsGost3411_2012_256);
        for (std::size_t at = 0; at < data.size(); at += piece)
            h->Update({data.data() + at, data.data() + at + piece});
        h->FinalizeDigest({digest, digest + 32});
        h->Release();
        benchmark::DoNotOptimize(digest[0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// Files of signed objects in a temporary folder, and a verifier over a generated root.
struct Files {
    Files() {
        char pattern[] = "/tmp/tvs-bench-XXXXXX";
        folder = mkdtemp(pattern);
        auto write = [](const std::string& path, const tvs_fixture::Bytes& object) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(object.data()),
                      static_cast<std::streamsize>(object.size()));
        };
        write(Path(16), tvs_fixture::SignedObject(16u << 20, 4096));
        write(Path(256), Signed());
        tvs_fixture::GostKey key = tvs_fixture::GostKeySets()[0];
        std::filesystem::create_directories(folder + "/keys");
        tvs_fixture::MakeKey(key, folder + "/keys");
        tvs_fixture::CertificateSpec spec;
        spec.subject = spec.issuer = "Bench Root";
        spec.key = spec.issuer_key = &key;
        spec.ca = true;
        root = tvs_fixture::Certificate(spec);
    }
    ~Files() { std::filesystem::remove_all(folder); }
    std::string Path(std::size_t mib) const { return folder + "/signed-" + std::to_string(mib) + ".bin"; }

    std::string folder;
    tvs_fixture::Bytes root;
};

const Files& BenchFiles() {
    static const Files files;
    return files;
}

TvsRevocationCheckerOperations stub_operations = {
    [](TvsRevocationChecker* c) { return c; },
    [](TvsRevocationChecker*) {},
    [](TvsRevocationChecker*, const TvsSlice*, const TvsSlice*, std::uint64_t,
       std::uint32_t* f) -> TvsResult {
        *f |= 0x10;
        return tvsOk;
    },
    [](TvsRevocationChecker*, const TvsSlice*, const TvsSlice*, TvsHashAlgorithm, const TvsSlice*,
       std::uint32_t* f) -> TvsResult {
        *f |= 0x10;
        return tvsOk;
    },
};
TvsRevocationChecker stub_checker{&stub_operations};

ITvsSignatureVerifier* NewVerifier() {
    const TvsSlice root{BenchFiles().root.data(), static_cast<std::uint32_t>(BenchFiles().root.size())};
    return crypto::tvs::service::TvsSignatureVerifierObject::New(
        nullptr, &info_tracer, &root, 1u,
        crypto::tvs::common_objects::RevocationCheckerRef::Attach(&stub_checker));
}

oru::IIO* OpenStream(const std::string& path) {
    const std::u16string wide(path.begin(), path.end());
    oru::IIO* io = nullptr;
    oru::CreateFileIO(wide.c_str(), 1, &io);
    return io;
}

oru::ResultCode VerifyFile(ITvsSignatureVerifier* verifier, const std::string& path) {
    oru::IIO* stream = OpenStream(path);
    if (!stream)
        return oru::codes::not_found;
    ITvsVerificationResult* result = nullptr;
    const oru::ResultCode rc = verifier->VerifyObject(stream, {nullptr, nullptr}, &result);
    if (result)
        result->Release();
    stream->Release();
    return rc;
}

void RawStreamPass(benchmark::State& state) {
    const std::string path = BenchFiles().Path(256);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (auto _ : state) {
        oru::IIO* stream = OpenStream(path);
        gcry_md_hd_t h;
        gcry_md_open(&h, GCRY_MD_STRIBOG256, 0);
        std::uint32_t read = 0;
        while (stream->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &read) == 0 && read)
            gcry_md_write(h, buffer.data(), read);
        benchmark::DoNotOptimize(gcry_md_read(h, GCRY_MD_STRIBOG256)[0]);
        gcry_md_close(h);
        stream->Release();
    }
}

void VerifyObjectFile(benchmark::State& state) {
    ITvsSignatureVerifier* verifier = NewVerifier();
    const std::string path = BenchFiles().Path(256);
    for (auto _ : state)
        if (VerifyFile(verifier, path) != oru::ResultCode(0x80000106))
            state.SkipWithError("the check did not finish");
    verifier->Release();
}

// The peak heap above what was in use before, during one VerifyObject of the file.
long long PeakHeapOfVerification(std::size_t mib) {
    ITvsSignatureVerifier* verifier = NewVerifier();
    const long long before = heap::in_use.load();
    heap::peak.store(before);
    VerifyFile(verifier, BenchFiles().Path(mib));
    const long long peak = heap::peak.load() - before;
    verifier->Release();
    return peak;
}

BENCHMARK(ServiceHasher)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(RawStreamPass)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyObjectFile)->Unit(benchmark::kMillisecond);
BENCHMARK(RawStreebog)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(CoreHasher)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(RawPassOverSigned)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanSigned)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanFake)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's processor time per iteration, by name, next to the console output: the
// shortest of its repetitions. Processor time, since every benchmark here runs on one thread and the
// machines are shared: wall time would count the waits for other work.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            const double t = r.GetAdjustedCPUTime();
            auto at = times.find(name);
            if (at == times.end() || t < at->second)
                times[name] = t;
        }
    }
    std::map<std::string, double> times;
};

void Ratio(const Collector& c, const char* what, const std::string& measured, const std::string& reference,
           bool speed, double goal) {
    const auto m = c.times.find(measured);
    const auto r = c.times.find(reference);
    if (m == c.times.end() || r == c.times.end())
        return;
    // Speeds compare inversely to times.
    const double ratio = speed ? r->second / m->second : m->second / r->second;
    const bool met = speed ? ratio >= goal : ratio <= goal;
    std::printf("%-48s %6.3fx  (goal %s %.2fx: %s)\n", what, ratio, speed ? ">=" : "<=", goal,
                met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    if (TvsInitializeLibrary() != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n");
    Ratio(collector, "core hasher speed / raw, 4 KiB updates", "CoreHasher/4096", "RawStreebog/4096", true,
          0.95);
    Ratio(collector, "core hasher speed / raw, 1 MiB updates", "CoreHasher/1048576", "RawStreebog/1048576",
          true, 0.95);
    Ratio(collector, "scan time / one raw hash pass, 256 MiB signed", "ScanSigned", "RawPassOverSigned",
          false, 1.05);
    Ratio(collector, "fake-block scan time, 64 MiB / 32 MiB", "ScanFake/64", "ScanFake/32", false, 2.2);
    Ratio(collector, "service hasher speed / raw, 4 KiB updates", "ServiceHasher/4096", "RawStreebog/4096",
          true, 0.95);
    Ratio(collector, "service hasher speed / raw, 1 MiB updates", "ServiceHasher/1048576",
          "RawStreebog/1048576", true, 0.95);
    Ratio(collector, "VerifyObject time / one raw stream pass, 256 MiB", "VerifyObjectFile", "RawStreamPass",
          false, 1.1);
    if (collector.times.count("VerifyObjectFile")) {
        const long long small = PeakHeapOfVerification(16);
        const long long large = PeakHeapOfVerification(256);
        const long long difference = large > small ? large - small : small - large;
        std::printf("%-48s %lld / %lld KiB  (goal within 2048 KiB: %s)\n",
                    "VerifyObject peak heap, 16 / 256 MiB", small / 1024, large / 1024,
                    difference <= (2 << 20) ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    TvsUninitializeLibrary();
    return 0;
}
