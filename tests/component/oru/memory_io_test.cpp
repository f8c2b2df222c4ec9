/*
 * Checks a growable in-memory stream: reading, writing, seeking, resizing and taking over a
 * buffer. The fixture makes a fresh, empty stream for each test; Fill loads it with known bytes,
 * and Position and Size ask the stream itself. Position and size are independent, so the position
 * may lie behind the end, where reads give nothing and writes first fill the gap. Failing calls
 * are followed by a look at the state, which must be unchanged.
 */
#include "rtl/memory_io.h"
#include "rtl/objptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace oru;

struct MemoryStream : ::testing::Test {
    void SetUp() override {
        detail::MemoryIO* raw = nullptr;
        ASSERT_EQ(detail::CreateMemoryIO(nullptr, &raw), 0);
        // Attach takes over the reference that CreateMemoryIO handed out, without adding another.
        stream = objptr_t<detail::MemoryIO>::Attach(raw);
    }
    // Fills the stream with `n` bytes 1, 2, 3, ... and goes back to the start.
    void Fill(std::uint32_t n) {
        // Byte i holds i + 1, so a value tells its old position; this is unique only up to 255
        // bytes. A failed ASSERT leaves just this helper, not the calling test.
        std::vector<std::uint8_t> bytes(n);
        for (std::uint32_t i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(i + 1);
        std::uint32_t written = 0;
        ASSERT_EQ(stream->Write(bytes.data(), n, &written), 0);
        ASSERT_EQ(written, n);
        ASSERT_EQ(stream->Seek(seek_begin, 0, nullptr), 0);
    }
    std::uint64_t Position() {
        std::uint64_t at = 0;
        EXPECT_EQ(stream->GetPosition(&at), 0);
        return at;
    }
    std::uint64_t Size() {
        std::uint64_t size = 0;
        EXPECT_EQ(stream->GetSize(&size), 0);
        return size;
    }

    objptr_t<detail::MemoryIO> stream;
};

TEST_F(MemoryStream, StartsEmpty) {
    EXPECT_EQ(Size(), 0u);
    EXPECT_EQ(Position(), 0u);
    std::uint8_t byte = 0;
    // Starts at a value other than 0 to show that the call itself sets the count. Reading at the
    // end is a success with 0 bytes, not an error.
    std::uint32_t read = 7;
    EXPECT_EQ(stream->Read(&byte, 1, &read), 0);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream->Flush(), 0);
}

TEST_F(MemoryStream, ReadsUpToTheEndThenNothing) {
    Fill(4);
    ASSERT_EQ(stream->Seek(seek_begin, 2, nullptr), 0);
    std::uint8_t buffer[10] = {};
    std::uint32_t read = 0;
    EXPECT_EQ(stream->Read(buffer, 10, &read), 0);
    // From position 2 of 4 only two bytes are left, 3 and 4, though 10 were asked for.
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 4);
    EXPECT_EQ(stream->Read(buffer, 10, &read), 0);
    EXPECT_EQ(read, 0u);
}

TEST_F(MemoryStream, SeeksFromEachOriginWithoutResizing) {
    Fill(10);
    // The cases share one stream and depend on their order: {seek_current, 4} starts from the 3
    // left by the case before and gives 7, and -100 from there stops at 0. From the end, 10 + 100
    // gives 110, behind the data.
    const struct {
        std::uint32_t origin;
        std::int64_t offset;
        std::uint64_t position;
    } cases[] = {
        {seek_begin, -5, 0},
        {seek_begin, 3, 3},
        {seek_current, 4, 7},
        {seek_current, -100, 0},
        {seek_end, 100, 110},
        {seek_end, -4, 6},
        {7, 5, 5}, // any other origin counts from the start
        {seek_end, std::numeric_limits<std::int64_t>::min(), 0},
    };
    for (const auto& c : cases) {
        std::uint64_t at = 99;
        EXPECT_EQ(stream->Seek(c.origin, c.offset, &at), 0) << c.origin << " " << c.offset;
        EXPECT_EQ(at, c.position) << c.origin << " " << c.offset;
        EXPECT_EQ(Position(), c.position);
    }
    EXPECT_EQ(Size(), 10u);
}

TEST_F(MemoryStream, ASeekThatWouldOverflowFailsAndKeepsThePosition) {
    Fill(10);
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // The largest signed 64-bit value is the last position allowed. One step more is refused, and
    // so is 10 + max from the end; -max then leads back to exactly 0.
    ASSERT_EQ(stream->Seek(seek_begin, max, nullptr), 0);
    EXPECT_EQ(stream->Seek(seek_current, 1, nullptr), codes::invalid_argument);
    EXPECT_EQ(stream->Seek(seek_current, max, nullptr), codes::invalid_argument);
    EXPECT_EQ(Position(), static_cast<std::uint64_t>(max));
    EXPECT_EQ(stream->Seek(seek_end, max, nullptr), codes::invalid_argument);
    EXPECT_EQ(stream->Seek(seek_current, -max, nullptr), 0);
    EXPECT_EQ(Position(), 0u);
}

TEST_F(MemoryStream, WritingBehindTheEndFillsTheGapWithZeros) {
    Fill(10);
    // The gap covers bytes 10 to 109, 100 zeros, and the three new bytes end at 113.
    ASSERT_EQ(stream->Seek(seek_begin, 110, nullptr), 0);
    const std::uint8_t bytes[3] = {7, 8, 9};
    std::uint32_t written = 0;
    ASSERT_EQ(stream->Write(bytes, 3, &written), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(Size(), 113u);
    EXPECT_EQ(Position(), 113u);
    const auto& content = stream->Content();
    EXPECT_EQ(content[9], 10);
    for (std::uint32_t i = 10; i < 110; ++i)
        ASSERT_EQ(content[i], 0) << i;
    EXPECT_EQ(content[110], 7);
    EXPECT_EQ(content[112], 9);
}

TEST_F(MemoryStream, OverwritesInside) {
    Fill(5);
    ASSERT_EQ(stream->Seek(seek_begin, 1, nullptr), 0);
    const std::uint8_t bytes[2] = {0xAA, 0xBB};
    // The count of written bytes is optional; null is accepted.
    ASSERT_EQ(stream->Write(bytes, 2, nullptr), 0);
    EXPECT_EQ(Size(), 5u);
    const auto& c = stream->Content();
    EXPECT_EQ(std::vector<std::uint8_t>(c.begin(), c.end()),
              (std::vector<std::uint8_t>{1, 0xAA, 0xBB, 4, 5}));
}

TEST_F(MemoryStream, RefusesToGrowTo4GiB) {
    Fill(10);
    EXPECT_EQ(stream->SetSize(std::uint64_t{1} << 32), codes::out_of_memory);
    EXPECT_EQ(Size(), 10u);
    // A write whose end passes 4 GiB, and reads from there, move nothing.
    ASSERT_EQ(stream->Seek(seek_begin, 0xFFFFFFFFll, nullptr), 0);
    const std::uint8_t bytes[2] = {1, 2};
    std::uint32_t written = 5;
    EXPECT_EQ(stream->Write(bytes, 2, &written), codes::out_of_memory);
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(stream->Seek(seek_begin, std::int64_t{1} << 40, nullptr), 0);
    EXPECT_EQ(stream->Write(bytes, 2, &written), codes::out_of_memory);
    std::uint32_t read = 5;
    // written merely serves as a buffer here; nothing is stored in it, as the position is far
    // behind the end.
    EXPECT_EQ(stream->Read(&written, 1, &read), 0);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(Size(), 10u);
}

TEST_F(MemoryStream, SetSizeCutsOrExtendsWithZerosAndKeepsThePosition) {
    Fill(10);
    ASSERT_EQ(stream->Seek(seek_begin, 8, nullptr), 0);
    // Cutting to 4 leaves the position at 8, now behind the end.
    EXPECT_EQ(stream->SetSize(4), 0);
    EXPECT_EQ(Size(), 4u);
    EXPECT_EQ(Position(), 8u);
    // Bytes 4 and 5 held 5 and 6 before the cut. They must come back as zeros, not as the old
    // values.
    EXPECT_EQ(stream->SetSize(6), 0);
    EXPECT_EQ(stream->Content()[3], 4);
    EXPECT_EQ(stream->Content()[4], 0);
    EXPECT_EQ(stream->Content()[5], 0);
    EXPECT_EQ(stream->SetSize(6), 0);
    EXPECT_EQ(Position(), 8u);
}

TEST_F(MemoryStream, AttachTakesTheCallersBytes) {
    Fill(3);
    detail::MemoryIO::content_type bytes;
    for (std::uint8_t b : {9, 8, 7, 6})
        bytes.push_back(b);
    ASSERT_EQ(stream->Seek(seek_begin, 2, nullptr), 0);
    // The old three bytes are dropped, not swapped into the caller's container, which ends up
    // empty. The position goes from 2 back to 0.
    stream->Attach(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Size(), 4u);
    EXPECT_EQ(Position(), 0u);
    std::uint8_t first = 0;
    std::uint32_t read = 0;
    ASSERT_EQ(stream->Read(&first, 1, &read), 0);
    EXPECT_EQ(first, 9);
}

TEST_F(MemoryStream, AnswersItsInterfacesAndCountsItselfAsLive) {
    // Compared as a difference, since the fixture's own stream is alive as well.
    const std::int32_t live = ObjectModuleAutoLock::Count();
    IIO* io = nullptr;
    ASSERT_EQ(CreateMemoryIO(nullptr, &io), 0);
    EXPECT_EQ(ObjectModuleAutoLock::Count(), live + 1);
    // Each successful query adds one reference, so releasing it returns to 1, the reference from
    // creation.
    for (const iid_t iid : {iid_t{0}, iid_t{10}}) {
        void* out = nullptr;
        ASSERT_EQ(io->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<void*>(io));
        EXPECT_EQ(io->Release(), 1);
    }
    // Starts non-null to show that a refused query clears the output.
    void* out = io;
    EXPECT_EQ(io->QueryInterface(0xfcbede64, &out), codes::interface_not_supported);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(io->Release(), 0);
    EXPECT_EQ(ObjectModuleAutoLock::Count(), live);
}

} // namespace
