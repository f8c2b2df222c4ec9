/*
 * Tests the functions that recognise a signature block in a buffer, read its length and give back
 * its payload. Inputs come from stored fixtures and from Block, which wraps a payload in 22 bytes
 * of its own and can damage the result on request. Payload extraction needs a live LibraryScope,
 * while the tests of the checks and searches run without one. The search for the last block is
 * compared with a table of expected positions and with a second implementation on random objects.
 */
#include "tvs/tvs_signature_block.h"

#include "block_writer.h"
#include "reference_scanner.h"
#include "tvs/tvs_alloc.h"
#include "tvs_test_support.h"

#include <random>

namespace {

using tvs_fixture::Block;
using tvs_fixture::BlockOptions;
using tvs_fixture::Filler;
using tvs_test::Bytes;
using tvs_test::Fixture;

// The default count is the largest size_t, so std::min falls back to the whole buffer. A smaller
// count presents a truncated block without copying it.
TvsResult Check(const Bytes& b, std::uint32_t* length, std::size_t count = ~std::size_t{0}) {
    return TvsSignatureBlockCheck(b.data(), static_cast<std::uint32_t>(std::min(count, b.size())), length);
}

TEST(TvsSignatureBlock, ChecksMarkerHeaderLengthTrailerAndCrc) {
    const Bytes payload = Filler(100, 1);
    const Bytes valid = Block(payload);
    const Bytes base64 = Block(payload, BlockOptions{true});
    BlockOptions o;
    o.wrong_crc = true;
    const Bytes wrong_crc = Block(payload, o);
    // Resetting the options keeps each bad block down to a single defect, so a refusal can be tied
    // to that defect.
    o = {};
    o.no_trailer = true;
    const Bytes no_trailer = Block(payload, o);
    o = {};
    o.version = 2;
    const Bytes version2 = Block(payload, o);
    // An empty payload is refused even though nothing else about the block was damaged.
    const Bytes zero_length = Block({});
    Bytes no_marker = valid;
    // The marker is the four bytes 0d 0a 3d 21, so this changes its last byte.
    no_marker[3] = '?';
    std::uint32_t n = 0;
    EXPECT_EQ(Check(valid, &n), 0);
    // 100 payload bytes plus 22 bytes around them.
    EXPECT_EQ(n, 122u);
    EXPECT_EQ(Check(base64, &n), 0);
    // Base64 turns 100 bytes into 34 groups of 4 characters, which is 136, and the same 22 bytes
    // come on top.
    EXPECT_EQ(n, 136u + 22u);
    // With 50 of 122 bytes present the header can be read but the block is not all there. The
    // length is still reported, so a caller can learn how much data is needed.
    EXPECT_EQ(Check(valid, &n, 50), tvsIncompleteSignature);
    EXPECT_EQ(n, 122u) << "the whole length of the block";
    EXPECT_EQ(Check(valid, &n, 121), tvsIncompleteSignature);
    // 21 bytes are fewer than the 22 that surround a payload, so this is an argument error and not
    // an incomplete block.
    EXPECT_EQ(Check(valid, &n, 21), tvsErrInvalidArgument);
    EXPECT_EQ(TvsSignatureBlockCheck(nullptr, 100, &n), tvsErrInvalidArgument);
    EXPECT_EQ(TvsSignatureBlockCheck(valid.data(), 122, nullptr), tvsErrInvalidArgument);
    for (const Bytes* bad :
         std::initializer_list<const Bytes*>{&wrong_crc, &no_trailer, &version2, &zero_length, &no_marker})
        EXPECT_EQ(Check(*bad, &n), tvsErrInvalidSignature);
    EXPECT_EQ(Check(Fixture("blocks/short-header.bin"), &n, ~std::size_t{0}), tvsErrInvalidSignature);
}

TEST(TvsSignatureBlock, FindsTheFirstMarkerOrAPartialOneAtTheEnd) {
    const struct {
        Bytes bytes;
        // Number of marker bytes matched: 4 for a whole marker, 1 to 3 for a beginning cut off by
        // the end of the buffer, 0 for none. A beginning followed by a wrong byte does not count,
        // so 41 0d 0a 3d 22 0d gives 1 for its last byte, not 3.
        std::uint32_t result;
        // Offset at which the match starts. In 0d 0a 3d 0d 0a 3d 21 the search has to start again
        // after three good bytes and reports 3.
        std::uint32_t position;
    } rows[] = {
        {tvs_test::Hex("41 0d 0a 3d 21 42"), 4, 1},
        {tvs_test::Hex("0d 0a 3d 0d 0a 3d 21"), 4, 3},
        {tvs_test::Hex("41 42 0d 0a 3d"), 3, 2},
        {tvs_test::Hex("41 0d 0a 3d 22 0d"), 1, 5},
        {tvs_test::Hex("41 0d 0a"), 2, 1},
        {tvs_test::Hex("0d 0a 3d 22 41 42"), 0, 0},
        {{}, 0, 0},
    };
    for (const auto& r : rows) {
        // No row expects 99, so a match that leaves the position unwritten fails the test.
        std::uint32_t position = 99;
        EXPECT_EQ(
            TvsFindSignatureMarker(r.bytes.data(), static_cast<std::uint32_t>(r.bytes.size()), &position),
            r.result)
            << tvs_test::ToHex(r.bytes);
        if (r.result) {
            EXPECT_EQ(position, r.position) << tvs_test::ToHex(r.bytes);
        }
    }
}

TEST(TvsSignatureBlock, PayloadsPlainAndBase64) {
    const Bytes payload = Filler(299, 3);
    const Bytes plain = Block(payload);
    const Bytes base64 = Block(payload, BlockOptions{true});
    std::uint8_t* out = nullptr;
    std::uint32_t n = 0;
    // Has to run before the LibraryScope below, since it expects the refusal given while the
    // library is not initialised.
    EXPECT_EQ(TvsGetSignatureBlockPayload(plain.data(), static_cast<std::uint32_t>(plain.size()), &out, &n),
              tvsErrNotInitialized);
    tvs_test::LibraryScope library;
    for (const Bytes* block : {&plain, &base64}) {
        ASSERT_EQ(
            TvsGetSignatureBlockPayload(block->data(), static_cast<std::uint32_t>(block->size()), &out, &n),
            0);
        EXPECT_EQ(Bytes(out, out + n), payload);
        // The caller owns the returned buffer, and the next round overwrites the pointer, so it is
        // released here.
        TvsFree(out);
    }
    const Bytes wrong_length = Fixture("blocks/base64-wrong-length.bin");
    // Drops the ten bytes in front of the block, so that the data passed begins at the block
    // itself.
    const Bytes block(wrong_length.begin() + 10, wrong_length.end());
    EXPECT_EQ(TvsGetSignatureBlockPayload(block.data(), static_cast<std::uint32_t>(block.size()), &out, &n),
              tvsErrInvalidFormat);
    BlockOptions o;
    o.wrong_crc = true;
    const Bytes wrong_crc = Block(payload, o);
    // A wrong CRC is a format error here, while TvsSignatureBlockCheck reports the same damage as
    // an invalid signature.
    EXPECT_EQ(
        TvsGetSignatureBlockPayload(wrong_crc.data(), static_cast<std::uint32_t>(wrong_crc.size()), &out, &n),
        tvsErrInvalidFormat);
    Bytes longer = plain;
    // The buffer grows from 321 to 322 bytes while the length in the header and the last two bytes
    // stay as they were, so only the disagreement in length can be noticed.
    longer.insert(longer.end() - 2, 0x41);
    EXPECT_EQ(TvsGetSignatureBlockPayload(longer.data(), static_cast<std::uint32_t>(longer.size()), &out, &n),
              tvsErrInvalidFormat);
    o = {};
    o.no_trailer = true;
    const Bytes no_trailer = Block(payload, o);
    EXPECT_EQ(TvsGetSignatureBlockPayload(no_trailer.data(), static_cast<std::uint32_t>(no_trailer.size()),
                                          &out, &n),
              tvsErrInvalidArgument);
    // 22 bytes leave no room for even one payload byte.
    EXPECT_EQ(TvsGetSignatureBlockPayload(plain.data(), 22, &out, &n), tvsErrInvalidArgument);
    Bytes no_marker = plain;
    no_marker[0] = 0;
    EXPECT_EQ(
        TvsGetSignatureBlockPayload(no_marker.data(), static_cast<std::uint32_t>(no_marker.size()), &out, &n),
        tvsErrInvalidArgument);
}

TEST(TvsSignatureBlock, FindsTheLastBlockOfEveryFixture) {
    for (const auto& row : tvs_test::ReadTable("blocks/expected.tsv")) {
        // Columns are the fixture name, the position or "-" for no block, and the length. The
        // assertion protects the indexing below.
        ASSERT_EQ(row.size(), 3u);
        const Bytes object = Fixture("blocks/" + row[0] + ".bin");
        std::uint32_t position = 0, length = 0;
        const TvsResult rc = TvsFindLastSignatureBlock(
            object.data(), static_cast<std::uint32_t>(object.size()), &position, &length);
        if (row[1] == "-") {
            EXPECT_EQ(rc, tvsSignatureNotFound) << row[0];
            continue;
        }
        ASSERT_EQ(rc, 0) << row[0];
        EXPECT_EQ(position, std::stoul(row[1])) << row[0];
        EXPECT_EQ(length, std::stoul(row[2])) << row[0];
    }
    const Bytes one = Fixture("blocks/one-block.bin");
    std::uint32_t position = 0, length = 0;
    EXPECT_EQ(TvsFindLastSignatureBlock(one.data(), 22, &position, &length), tvsSignatureNotFound);
}

// Random objects of real, damaged and fake blocks, nested and back to back.
Bytes RandomObject(std::mt19937& random) {
    Bytes object;
    const int pieces = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) {
        // At least one byte, because a block with an empty payload is refused.
        const Bytes payload = Filler(1 + random() % 120, static_cast<std::uint32_t>(random()));
        BlockOptions o;
        o.base64 = random() % 3 == 0;
        Bytes piece;
        switch (random() % 7) {
        case 0:
            piece = Filler(random() % 50, static_cast<std::uint32_t>(random()));
            break;
        case 1:
            o.wrong_crc = true;
            piece = Block(payload, o);
            break;
        case 2:
            o.no_trailer = true;
            piece = Block(payload, o);
            break;
        case 3: {
            // A header announcing more than follows: cut the block short.
            piece = Block(payload, o);
            // Keeps from 20 bytes up to one less than the whole. The smallest block is 1 + 22 = 23
            // bytes, so the divisor is at least 3 and such a block is cut to 20, 21 or 22 bytes.
            piece.resize(20 + random() % (piece.size() - 20));
            break;
        }
        case 4:
            // A block whose payload holds the object built so far.
            piece = object.size() < 2000 ? Block(object, o) : Block(payload, o);
            break;
        default:
            piece = Block(payload, o);
        }
        // The + 1 lets a piece land after the last byte too. Any other offset may fall inside an
        // earlier block and split it.
        const std::size_t at = object.empty() ? 0 : random() % (object.size() + 1);
        object.insert(object.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
    }
    return object;
}

TEST(TvsSignatureBlock, FindLastAgreesWithThePlainReference) {
    // The fixed seed repeats the same sequence on each run, so the index printed on failure leads
    // back to the same object.
    std::mt19937 random(106);
    for (int i = 0; i < 3000; ++i) {
        const Bytes object = RandomObject(random);
        std::uint32_t p1 = 0, l1 = 0, p2 = 0, l2 = 0;
        const bool found =
            tvs_reference::FindLast(object.data(), static_cast<std::uint32_t>(object.size()), &p1, &l1);
        const TvsResult rc =
            TvsFindLastSignatureBlock(object.data(), static_cast<std::uint32_t>(object.size()), &p2, &l2);
        // The function returns 1 when there is no block, and the outputs are then not compared.
        ASSERT_EQ(rc, found ? 0 : 1) << i;
        if (found) {
            ASSERT_EQ(p2, p1) << i;
            ASSERT_EQ(l2, l1) << i;
        }
    }
}

} // namespace
