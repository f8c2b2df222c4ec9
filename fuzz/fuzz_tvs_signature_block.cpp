// Fuzzes the object scanner: with random short reads it finds the same last block as the plain
// reference and as TvsFindLastSignatureBlock, its digests are those of the object's bytes, and a block
// it finds gives its payload or a format error.
#include "reference_scanner.h"
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_signature_block.h"

#include <cstdlib>
#include <cstring>

namespace {

// Serves the input through reads that are often shorter than asked for, so that blocks get split
// across reads at varying places.
struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::uint32_t state; // read sizes come from a small generator seeded by the input
    std::uint32_t Next() {
        // The arithmetic wraps modulo 2^32. The low bits of such a generator repeat quickly, the
        // lowest one simply alternating, so they are shifted out before callers take a remainder.
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    std::uint32_t Read(std::uint64_t offset, std::uint8_t* buffer, std::uint32_t n) {
        if (offset >= size)
            return 0;
        std::uint64_t count = std::min<std::uint64_t>(n, size - offset);
        // The result stays between 1 and count: for count 10 the remainder is 0 to 9, giving 1 to
        // 10. A short read must not become 0, because 0 is the answer at the end of the data.
        if (count > 1 && Next() % 2)
            count = 1 + Next() % count;
        std::memcpy(buffer, data + offset, count);
        return static_cast<std::uint32_t>(count);
    }
    static TvsResult Callback(void* c, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t n,
                              std::uint32_t* read) {
        *read = static_cast<Source*>(c)->Read(offset, buffer, n);
        return 0;
    }
};

// Hashes contiguous bytes in a single update, as the expected value for the digests the scanner
// builds up from split reads.
void Digest(const std::uint8_t* data, std::size_t n, std::uint8_t* out) {
    TvsHasher* h = nullptr;
    if (TvsCreateHasher(tvsGost3411_2012_256, &h) != 0 || TvsUpdateHasher(h, data, n) != 0 ||
        TvsFinalizeHasher(h, out, 32) != 0)
        std::abort();
    TvsFreeHasher(h);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return TvsInitializeLibrary() == 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The 4 MiB limit also keeps the narrowing of size to 32 bits below lossless.
    if (size > (1u << 22))
        return 0;
    // Seeding from the first byte makes a run repeatable for the same input; an empty input has no
    // first byte and takes 1.
    const std::uint32_t seed = size ? data[0] * 2654435761u : 1;
    Source source{data, size, seed};
    TvsHasher* hasher = nullptr;
    if (TvsCreateHasher(tvsGost3411_2012_256, &hasher) != 0)
        std::abort();
    std::uint8_t* block = nullptr;
    std::uint32_t length = 0;
    std::uint64_t offset = 0, total = 0;
    std::uint8_t before[32], whole[32], expected[32];
    const TvsResult rc = TvsScanSignatureBlocks(Source::Callback, &source, &total, &block, &length, &offset,
                                                hasher, before, whole);
    TvsFreeHasher(hasher);
    // A different seed gives the reference other read sizes, so both must agree whatever the
    // splits.
    Source reference_source{data, size, seed + 1};
    const tvs_reference::ScanResult r =
        tvs_reference::Scan([&](std::uint64_t at, std::uint8_t* buffer, std::uint32_t n) {
            return reference_source.Read(at, buffer, n);
        });
    std::uint32_t position = 0, found_length = 0;
    const TvsResult last =
        TvsFindLastSignatureBlock(data, static_cast<std::uint32_t>(size), &position, &found_length);
    if (total != size || r.fed.size() != size || (size && std::memcmp(r.fed.data(), data, size) != 0))
        std::abort();
    // 0 means a block was found and 1 that there is none; with any other code the run aborts,
    // since both searches must match the reference.
    if (rc != (r.found ? 0 : 1) || last != rc)
        std::abort();
    // The digest of the whole object is checked whether or not a block was found.
    Digest(data, size, expected);
    if (std::memcmp(whole, expected, 32) != 0)
        std::abort();
    if (rc == 0) {
        if (offset != r.offset || length != r.length || position != offset || found_length != length ||
            std::memcmp(block, data + offset, length) != 0)
            std::abort();
        // The first digest covers only the bytes ahead of the block: for offset 100 these are
        // bytes 0 to 99, and for offset 0 none.
        Digest(data, static_cast<std::size_t>(offset), expected);
        if (std::memcmp(before, expected, 32) != 0)
            std::abort();
        std::uint8_t* payload = nullptr;
        std::uint32_t payload_length = 0;
        const TvsResult p = TvsGetSignatureBlockPayload(block, length, &payload, &payload_length);
        if (p != 0 && p != tvsErrInvalidFormat)
            std::abort();
        TvsFree(payload);
        TvsFree(block);
    }
    return 0;
}
