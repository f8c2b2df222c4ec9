/*
 * Checks that an object reader recognises PE images and returns zeros for the file ranges that
 * signing changes, while all other bytes come through as stored. Memory and ReadAt wrap creation
 * and reading, and ObjectDigest runs the signature scanner over a reader to get the digest of the
 * zeroed view. The tests go from fixture images and reads that cut through a range to short
 * objects and callback sources. The last test covers a callback whose byte count exceeds the
 * request.
 */
#include "tvs/tvs_object_reader.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_signature_block.h"
#include "tvs_test_support.h"

#include <algorithm>

namespace {

using tvs_test::Bytes;
using tvs_test::Fixture;

struct ReaderDeleter {
    void operator()(TvsObjectReader* r) const { TvsReaderFree(r); }
};
using Reader = std::unique_ptr<TvsObjectReader, ReaderDeleter>;

// The caller owns the returned reader. A null format is accepted and means that the detected
// format is not wanted.
Reader Memory(const Bytes& b, TvsFileFormat* format) {
    TvsObjectReader* r = nullptr;
    EXPECT_EQ(TvsCreateMemoryReader(b.data(), b.size(), &r, format), 0);
    return Reader(r);
}

Bytes ReadAt(TvsObjectReader* r, std::uint64_t offset, std::uint32_t size) {
    // The 0xEE filler keeps a byte the reader never wrote from passing for a zeroed one. The
    // buffer is then cut to the reported count, so a short read shows up as a shorter result.
    Bytes out(size, 0xEE);
    std::uint32_t n = 0;
    EXPECT_EQ(TvsReaderRead(r, offset, out.data(), size, &n), 0);
    out.resize(n);
    return out;
}

// The digest of everything the zeroing read gives, as the scanner reads it.
Bytes ObjectDigest(TvsObjectReader* r) {
    TvsHasher* hasher = nullptr;
    // Hasher creation needs an initialised library, so a test that calls this must hold a
    // LibraryScope first.
    EXPECT_EQ(TvsCreateHasher(tvsGost3411_2012_256, &hasher), 0);
    std::uint8_t* block = nullptr;
    std::uint32_t length = 0;
    std::uint64_t offset = 0, total = 0;
    Bytes digest(32);
    // tvsSignatureNotFound is the expected outcome here, not an error: the scan has gone through
    // the object without finding a block, and the digest is still filled in.
    EXPECT_EQ(TvsScanSignatureBlocks(TvsReaderRead, r, &total, &block, &length, &offset, hasher, nullptr,
                                     digest.data()),
              tvsSignatureNotFound);
    TvsFreeHasher(hasher);
    return digest;
}

TEST(TvsObjectReader, RecognisesPeImagesAndTheirZeroRanges) {
    // Row columns: fixture name, format number, CheckSum offset, and the start of the second range
    // or "-" when the image has just one. The offsets are parsed only for recognised images.
    for (const auto& row : tvs_test::ReadTable("pe/expected.tsv")) {
        const Bytes image = Fixture("pe/" + row[0] + ".bin");
        // A value that is none of the expected formats, so a reader that leaves it unset fails the
        // comparison.
        TvsFileFormat format = 99;
        Reader r = Memory(image, &format);
        EXPECT_EQ(format, std::stoul(row[1])) << row[0];
        if (format == tvsFileFormatUnspecified) {
            EXPECT_EQ(r->zero_range_count, 0u) << row[0];
            EXPECT_EQ(ReadAt(r.get(), 0, static_cast<std::uint32_t>(image.size())), image) << row[0];
            continue;
        }
        const std::uint64_t checksum = std::stoull(row[2]);
        ASSERT_GE(r->zero_range_count, 1u);
        EXPECT_EQ(r->zero_ranges[0].start, checksum);
        // The end is exclusive: a CheckSum at offset 216 gives the range 216 to 220, four bytes.
        EXPECT_EQ(r->zero_ranges[0].end, checksum + 4);
        if (row[3] == "-") {
            EXPECT_EQ(r->zero_range_count, 1u) << row[0];
        } else {
            ASSERT_EQ(r->zero_range_count, 2u) << row[0];
            EXPECT_EQ(r->zero_ranges[1].start, std::stoull(row[3]));
            EXPECT_EQ(r->zero_ranges[1].end, std::stoull(row[3]) + 8);
        }
        const Bytes read = ReadAt(r.get(), 0, static_cast<std::uint32_t>(image.size()));
        // The expected view is rebuilt byte by byte from the reader's own ranges, which were
        // compared with the table above. This catches both a byte left unzeroed and one zeroed
        // outside a range.
        for (std::size_t i = 0; i < image.size(); ++i) {
            bool zeroed = false;
            for (std::uint32_t k = 0; k < r->zero_range_count; ++k)
                zeroed |= i >= r->zero_ranges[k].start && i < r->zero_ranges[k].end;
            ASSERT_EQ(read[i], zeroed ? 0 : image[i]) << row[0] << " at " << i;
        }
    }
}

TEST(TvsObjectReader, ReadsAcrossTheEdgesOfARange) {
    const Bytes image = Fixture("pe/pe32-stamped.bin");
    Reader r = Memory(image, nullptr);
    // The offset of the PE header in this fixture. The CheckSum is 88 bytes further on: 4 of
    // signature, 20 of file header and 64 into the optional header.
    const std::uint64_t l = 0x80;
    // The read starts two bytes before the CheckSum and ends ten after it, so indexes 2 to 5 are
    // zero and both sides keep the image's bytes.
    Bytes part = ReadAt(r.get(), l + 86, 16);
    ASSERT_EQ(part.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(part[i], i >= 2 && i < 6 ? 0 : image[l + 86 + i]) << i;
    // Index 8 is l + 88, so only the first half of the CheckSum falls inside this read.
    part = ReadAt(r.get(), l + 80, 10); // ends at L + 90
    ASSERT_EQ(part.size(), 10u);
    EXPECT_EQ(part[7], image[l + 87]);
    EXPECT_EQ(part[8], 0);
    EXPECT_EQ(part[9], 0);
    part = ReadAt(r.get(), l + 90, 66); // from inside the first range to past the second
    EXPECT_EQ(part[0], 0);
    EXPECT_EQ(part[1], 0);
    EXPECT_EQ(part[2], image[l + 92]);
    // Index 62 is l + 152, so these four bytes are l + 152 to l + 155, and the read stops there.
    for (std::size_t i = 62; i < 66; ++i)
        EXPECT_EQ(part[i], 0) << i;
}

TEST(TvsObjectReader, StampingLeavesTheDigestAndOtherChangesDoNot) {
    tvs_test::LibraryScope library;
    for (const auto& [plain, stamped] :
         {std::pair{"pe32", "pe32-stamped"}, std::pair{"pe64", "pe64-stamped"}}) {
        const Bytes a = Fixture(std::string("pe/") + plain + ".bin");
        const Bytes b = Fixture(std::string("pe/") + stamped + ".bin");
        // Identical fixtures would make the digest comparison below pass without proving anything.
        ASSERT_NE(a, b);
        // Each temporary reader lives until the end of the full expression, so the raw pointer
        // stays valid while ObjectDigest runs.
        EXPECT_EQ(ObjectDigest(Memory(a, nullptr).get()), ObjectDigest(Memory(b, nullptr).get())) << stamped;
        Bytes changed = a;
        // One flipped bit outside the zeroed ranges must be enough to change the digest.
        changed[1000] ^= 1;
        EXPECT_NE(ObjectDigest(Memory(a, nullptr).get()), ObjectDigest(Memory(changed, nullptr).get()))
            << plain;
    }
}

TEST(TvsObjectReader, SmallObjectsMemoryOffsetsAndCallbackSources) {
    TvsFileFormat format = 9;
    Bytes small = Fixture("pe/pe32.bin");
    // A DOS header takes 64 bytes, with e_lfanew in bytes 60 to 63. At 63 bytes that field is
    // incomplete, so the object cannot be recognised as PE.
    small.resize(63);
    Reader r = Memory(small, &format);
    EXPECT_EQ(format, tvsFileFormatUnspecified);
    EXPECT_EQ(ReadAt(r.get(), 0, 100), small);
    EXPECT_TRUE(ReadAt(r.get(), 63, 10).empty());
    // An offset cut to 32 bits would become 0 here and return ten bytes instead of none.
    EXPECT_TRUE(ReadAt(r.get(), std::uint64_t{1} << 32, 10).empty());
    TvsObjectReader* none = nullptr;
    EXPECT_EQ(TvsCreateMemoryReader(nullptr, 5, &none, &format), tvsErrInvalidArgument);
    // A null pointer is accepted only together with size 0, which makes a valid empty reader that
    // still has to be freed.
    EXPECT_EQ(TvsCreateMemoryReader(nullptr, 0, &none, &format), 0);
    TvsReaderFree(none);

    // A callback source: its failure at detection fails the creation; its bytes are zeroed the same way.
    EXPECT_EQ(TvsCreateCallbackReader(nullptr, nullptr, &none, &format), tvsErrInvalidArgument);
    auto failing = [](void*, std::uint64_t, std::uint8_t*, std::uint32_t, std::uint32_t*) -> TvsResult {
        return tvsErrCallbackRead;
    };
    EXPECT_EQ(TvsCreateCallbackReader(failing, nullptr, &none, &format), tvsErrCallbackRead);
    const Bytes image = Fixture("pe/pe64-stamped.bin");
    auto from_memory = [](void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                          std::uint32_t* read) -> TvsResult {
        const auto* b = static_cast<const Bytes*>(context);
        // One byte at a time: detection reads whatever comes in pieces.
        *read = offset < b->size() && size ? 1 : 0;
        if (*read)
            buffer[0] = (*b)[offset];
        return 0;
    };
    TvsObjectReader* callback = nullptr;
    // The context parameter is a plain void pointer, hence the const_cast; the callback only reads
    // the image through it.
    ASSERT_EQ(TvsCreateCallbackReader(from_memory, const_cast<Bytes*>(&image), &callback, &format), 0);
    Reader owned(callback);
    EXPECT_EQ(format, tvsFileFormatPortableExecutable64);
    EXPECT_EQ(owned->zero_range_count, 2u);
}

// A callback that reports more bytes than it was asked for fails that read, before the count reaches
// the zeroing or the scanner. The image's CheckSum lies just past the scanner's first read of a whole
// chunk, which the callback reports 16 bytes longer than asked: zeroing by that count would write past
// the scanner's buffer. A detection read reported longer fails the creation itself.
TEST(TvsObjectReader, ACallbackReportingMoreThanAskedFailsTheRead) {
    struct Source {
        Bytes bytes;
        std::uint32_t longer_than; // reads of more bytes than this are reported 16 bytes longer
    };
    auto over_reporting = [](void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                             std::uint32_t* read) -> TvsResult {
        const auto* source = static_cast<const Source*>(context);
        // The comparison comes first because the unsigned subtraction would wrap for an offset
        // past the end.
        const std::uint64_t rest = offset < source->bytes.size() ? source->bytes.size() - offset : 0;
        const auto n = static_cast<std::uint32_t>(rest < size ? rest : size);
        // Only the n bytes really available are written, never more than size, so the excess
        // exists in the reported count alone. A read at the end of the data still reports 0.
        std::copy_n(source->bytes.data() + offset, n, buffer);
        *read = n && size > source->longer_than ? n + 16 : n;
        return 0;
    };
    const std::uint32_t l = tvsSignatureScanChunk - 88; // e_lfanew: the CheckSum is at 1 MiB
    // The image ends 160 bytes after the first chunk, so the first scan read can be filled
    // completely. Detection succeeds as long as its own reads ask for at most 248 bytes.
    Source source{Bytes(l + 248, 0), 248};
    // Writes the low bytes of value in little-endian order: 0x5A4D becomes 4D 5A, the "MZ" mark.
    // The calls below set only the fields for that mark, e_lfanew, the "PE" signature and the PE32
    // magic; everything else stays zero.
    auto put = [&](std::uint32_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            source.bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, 0x5A4D, 2);
    put(60, l, 4);
    put(l, 0x00004550, 4);
    put(l + 24, 0x10B, 2);

    TvsFileFormat format = 9;
    TvsObjectReader* created = nullptr;
    ASSERT_EQ(TvsCreateCallbackReader(over_reporting, &source, &created, &format), 0);
    Reader reader(created);
    EXPECT_EQ(format, tvsFileFormatPortableExecutable32);
    // Confirms the layout the scan depends on: the range starts exactly where the scanner's first
    // chunk ends.
    ASSERT_EQ(reader->zero_ranges[0].start, tvsSignatureScanChunk);
    std::uint8_t* block = nullptr;
    std::uint32_t length = 0;
    std::uint64_t offset = 0, total = 0;
    EXPECT_EQ(TvsScanSignatureBlocks(TvsReaderRead, reader.get(), &total, &block, &length, &offset, nullptr,
                                     nullptr, nullptr),
              tvsErrCallbackRead);

    // With 0 as the limit, every read that returns data is over-reported, so detection already
    // fails and no reader is handed out.
    source.longer_than = 0;
    TvsObjectReader* none = nullptr;
    EXPECT_EQ(TvsCreateCallbackReader(over_reporting, &source, &none, &format), tvsErrCallbackRead);
    EXPECT_EQ(none, nullptr);
}

} // namespace
