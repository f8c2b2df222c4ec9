/*
 * Checks the scan that finds the signature block of an object while hashing it, by comparing it
 * with expected offsets, with a plain reference scanner and with digests taken directly from the
 * bytes. Source plays the object behind the read callback and can shorten its reads or fail; Scan
 * runs the library over a Source and gathers everything into a ScanResult; ExpectAsReference runs
 * both scanners over the same object and compares them. The tests feed these helpers fixtures,
 * edge cases, random objects and an object full of fake headers. Each test opens a LibraryScope
 * before it creates a hasher or takes a digest.
 */
#include "tvs/tvs_signature_block.h"

#include "block_writer.h"
#include "reference_scanner.h"
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_hasher.h"
#include "tvs_test_support.h"

#include <random>

namespace {

using tvs_test::Bytes;
using tvs_test::Fixture;
using tvs_test::LibraryScope;

// An object in memory read through the callback, in pieces of random sizes when asked, failing at a
// given offset when asked.
struct Source {
    // Not owned: the object must outlive the source.
    const Bytes* bytes;
    std::mt19937* random = nullptr;
    // The default is the largest offset there is, so that no read fails unless a test sets it.
    std::uint64_t fail_at = ~std::uint64_t{0};
    std::uint32_t reads = 0;

    std::uint32_t Read(std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size) {
        ++reads;
        // Zero bytes with a successful result is how the end of the object is told.
        if (offset >= bytes->size())
            return 0;
        std::uint64_t n = std::min<std::uint64_t>(size, bytes->size() - offset);
        // About half of the reads are shortened, to between 1 and n bytes. The 1 + matters: a read
        // of 0 bytes would be taken for the end of the object.
        if (random && n > 1 && (*random)() % 2)
            n = 1 + (*random)() % n;
        std::copy_n(bytes->data() + offset, n, buffer);
        return static_cast<std::uint32_t>(n);
    }

    static TvsResult Callback(void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                              std::uint32_t* read) {
        auto* s = static_cast<Source*>(context);
        // Compares only the offset at which a read starts. A read that begins before fail_at and
        // runs over it still succeeds.
        if (offset >= s->fail_at)
            return tvsErrCallbackRead;
        *read = s->Read(offset, buffer, size);
        return 0;
    }
};

// Digest of the first length bytes, which serves both for the whole object and for the part before
// a block. The library allocates the result, so it is copied and given back with TvsFree.
Bytes Digest(const Bytes& data, std::size_t length) {
    std::uint8_t* d = nullptr;
    std::uint32_t n = 0;
    EXPECT_EQ(TvsDigestOf(tvsGost3411_2012_256, data.data(), static_cast<std::uint32_t>(length), &d, &n), 0);
    Bytes out(d, d + n);
    TvsFree(d);
    return out;
}

struct ScanResult {
    TvsResult rc = 0;
    std::uint64_t total = 0;
    Bytes block;
    std::uint64_t offset = 0;
    // Sized in advance because the scan writes 32-byte digests straight into them.
    Bytes before = Bytes(32), whole = Bytes(32);
};

ScanResult Scan(Source& source) {
    ScanResult r;
    TvsHasher* hasher = nullptr;
    EXPECT_EQ(TvsCreateHasher(tvsGost3411_2012_256, &hasher), 0);
    std::uint8_t* block = nullptr;
    std::uint32_t length = 0;
    r.rc = TvsScanSignatureBlocks(Source::Callback, &source, &r.total, &block, &length, &r.offset, hasher,
                                  r.before.data(), r.whole.data());
    // The block is handed over only when one is found, and the caller has to free it; in the other
    // cases the pointer is not touched.
    if (r.rc == 0) {
        r.block.assign(block, block + length);
        TvsFree(block);
    }
    TvsFreeHasher(hasher);
    return r;
}

// The scan agrees with the plain reference (which also shows that every byte is hashed once and in
// order) and with the digests of the object's bytes.
void ExpectAsReference(const Bytes& object, std::mt19937* random, const std::string& what) {
    Source source{&object, random};
    const ScanResult r = Scan(source);
    // Both sources draw from the same generator one after the other, so the two scanners see the
    // object cut at different places. Their agreement therefore shows that the result does not
    // depend on where the reads end.
    Source reference_source{&object, random};
    const tvs_reference::ScanResult expected =
        tvs_reference::Scan([&](std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size) {
            return reference_source.Read(offset, buffer, size);
        });
    ASSERT_EQ(expected.fed, object) << what;
    // The scan's answer for an object without a block is 1, a result of its own beside 0 and the
    // errors. The total and the digest of the whole object must be right in that case too.
    ASSERT_EQ(r.rc, expected.found ? 0 : 1) << what;
    EXPECT_EQ(r.total, object.size()) << what;
    EXPECT_EQ(r.whole, Digest(object, object.size())) << what;
    if (expected.found) {
        EXPECT_EQ(r.offset, expected.offset) << what;
        EXPECT_EQ(r.block.size(), expected.length) << what;
        EXPECT_EQ(r.block,
                  Bytes(object.begin() + static_cast<std::ptrdiff_t>(expected.offset),
                        object.begin() + static_cast<std::ptrdiff_t>(expected.offset + expected.length)))
            << what;
        EXPECT_EQ(r.before, Digest(object, expected.snapshot_at)) << what;
    }
}

TEST(TvsScanner, FixturesAsExpectedAndAsTheReferenceWithWholeAndShortReads) {
    LibraryScope library;
    std::mt19937 random(1064);
    // The columns are the fixture name, the offset of the block or "-" for none, and its length.
    for (const auto& row : tvs_test::ReadTable("blocks/expected.tsv")) {
        const Bytes object = Fixture("blocks/" + row[0] + ".bin");
        Source source{&object};
        const ScanResult r = Scan(source);
        if (row[1] == "-") {
            EXPECT_EQ(r.rc, tvsSignatureNotFound) << row[0];
        } else {
            ASSERT_EQ(r.rc, 0) << row[0];
            EXPECT_EQ(r.offset, std::stoull(row[1])) << row[0];
            EXPECT_EQ(r.block.size(), std::stoull(row[2])) << row[0];
            EXPECT_EQ(r.before, Digest(object, r.offset)) << row[0];
        }
        EXPECT_EQ(r.whole, Digest(object, object.size())) << row[0];
        ExpectAsReference(object, nullptr, row[0]);
        ExpectAsReference(object, &random, row[0] + " in short reads");
    }
}

TEST(TvsScanner, EdgeObjects) {
    LibraryScope library;
    const Bytes empty;
    Source source{&empty};
    // An empty object is scanned without an error: no block, a total of 0, and the digest of no
    // bytes.
    ScanResult r = Scan(source);
    EXPECT_EQ(r.rc, tvsSignatureNotFound);
    EXPECT_EQ(r.total, 0u);
    EXPECT_EQ(r.whole, Digest(empty, 0));
    // An object that is exactly one block: offset 0, the digest before it of no bytes.
    const Bytes one = Fixture("blocks/one-block.bin");
    Source one_source{&one};
    r = Scan(one_source);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(r.before, Digest(empty, 0));
    EXPECT_EQ(r.block, one);
}

TEST(TvsScanner, RandomObjectsAgreeWithTheReferenceInShortReads) {
    LibraryScope library;
    // The fixed seed makes the generator give the same 300 objects in each run, so the number in a
    // failure message is enough to find the object again.
    std::mt19937 random(2048);
    for (int i = 0; i < 300; ++i) {
        Bytes object;
        const int pieces = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < pieces; ++k) {
            tvs_fixture::BlockOptions o;
            o.base64 = random() % 2;
            o.wrong_crc = random() % 4 == 0;
            o.no_trailer = random() % 5 == 0;
            // Two pieces out of three are blocks, some of them damaged by the options above; the
            // rest is filler, which may be empty.
            Bytes piece = random() % 3 ? tvs_fixture::Block(tvs_fixture::Filler(1 + random() % 300, k), o)
                                       : tvs_fixture::Filler(random() % 100, k);
            // One piece in six is cut to a length from 20 up to one byte less than it had, which
            // leaves the start of a block without its end. The size test keeps the divisor below
            // from being 0.
            if (random() % 6 == 0 && piece.size() > 21)
                piece.resize(20 + random() % (piece.size() - 20));
            // Any position is allowed, the end included, so a piece can land inside an earlier one
            // and split its block.
            const std::size_t at = object.empty() ? 0 : random() % (object.size() + 1);
            object.insert(object.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
        }
        ExpectAsReference(object, &random, "object " + std::to_string(i));
    }
}

TEST(TvsScanner, AReadFailureEndsTheScan) {
    LibraryScope library;
    const Bytes object = Fixture("blocks/spanning.bin");
    Source source{&object};
    source.fail_at = tvsSignatureScanChunk; // the second chunk
    EXPECT_EQ(Scan(source).rc, tvsErrCallbackRead);
    Source failing_first{&object};
    failing_first.fail_at = 0;
    EXPECT_EQ(Scan(failing_first).rc, tvsErrCallbackRead);
}

TEST(TvsScanner, WithoutAHasherAndArgumentChecks) {
    LibraryScope library;
    const Bytes object = Fixture("blocks/two-blocks.bin");
    Source source{&object};
    std::uint8_t* block = nullptr;
    std::uint32_t length = 0;
    std::uint64_t offset = 0, total = 0;
    // Without digests to fill, the hasher may be null, and the block is still found.
    ASSERT_EQ(TvsScanSignatureBlocks(Source::Callback, &source, &total, &block, &length, &offset, nullptr,
                                     nullptr, nullptr),
              0);
    EXPECT_EQ(offset, 1839u);
    EXPECT_EQ(total, object.size());
    TvsFree(block);
    std::uint8_t digest[32];
    TvsHasher* hasher = nullptr;
    ASSERT_EQ(TvsCreateHasher(tvsGost3411_2012_256, &hasher), 0);
    EXPECT_EQ(
        TvsScanSignatureBlocks(nullptr, &source, &total, &block, &length, &offset, hasher, digest, digest),
        tvsErrInvalidArgument);
    EXPECT_EQ(TvsScanSignatureBlocks(Source::Callback, nullptr, &total, &block, &length, &offset, hasher,
                                     digest, digest),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsScanSignatureBlocks(Source::Callback, &source, &total, nullptr, &length, &offset, hasher,
                                     digest, digest),
              tvsErrInvalidArgument);
    // A hasher and the digests depend on each other: a hasher with no digest to write is refused
    // here, and a digest without a hasher in the next call.
    EXPECT_EQ(TvsScanSignatureBlocks(Source::Callback, &source, &total, &block, &length, &offset, hasher,
                                     nullptr, nullptr),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsScanSignatureBlocks(Source::Callback, &source, &total, &block, &length, &offset, nullptr,
                                     digest, nullptr),
              tvsErrInvalidArgument);
    // Only the whole-object digest.
    Source again{&object};
    // Either digest may be left out on its own. The hasher is the one passed to the refused calls
    // above, which must not have spoilt it.
    ASSERT_EQ(TvsScanSignatureBlocks(Source::Callback, &again, &total, &block, &length, &offset, hasher,
                                     nullptr, digest),
              0);
    EXPECT_EQ(Bytes(digest, digest + 32), Digest(object, object.size()));
    TvsFree(block);
    TvsFreeHasher(hasher);
}

TEST(TvsScanner, FakeBlocksAreContentAndTheRealOneIsFound) {
    LibraryScope library;
    // Fake headers every 24 bytes, each announcing 240 kB with "%%" where it would end.
    const Bytes object = tvs_fixture::FakeBlockObject(3 << 20, 24, 24 * 10000);
    Source source{&object};
    const ScanResult r = Scan(source);
    ASSERT_EQ(r.rc, 0);
    // Built again with the same filler so that the expected offset can be worked out from the end:
    // the object's size less the size of the real block.
    const Bytes tail = tvs_fixture::Block(tvs_fixture::Filler(64, 13));
    EXPECT_EQ(r.offset, object.size() - tail.size());
    EXPECT_EQ(r.block, tail);
    EXPECT_EQ(r.before, Digest(object, r.offset));
}

} // namespace
