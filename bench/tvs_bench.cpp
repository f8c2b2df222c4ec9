// Signature library benchmarks, each beside its reference in the same run:
//   - the core hasher against raw libgcrypt Streebog-256 over the same bytes, in 4 KiB and 1 MiB
//     updates (goal: at least 0.95 times the raw speed);
//   - scanning a 256 MiB signed object against one raw Streebog-256 pass over it (goal: at most
//     1.05 times the raw time);
//   - scanning a 64 MiB object full of fake blocks against a 32 MiB one (goal: at most 2.2 times
//     the time: the scan stays linear).
#include "block_writer.h"
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_signature_block.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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
    benchmark::Shutdown();
    TvsUninitializeLibrary();
    return 0;
}
