// The published state kept in the key-value storage, and the check that trusts it.
#include "published_state.h"

#include "engine_harness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using updater_engine::Digest;
using updater_engine::PublishedFile;
using updater_engine::PublishedState;

Digest DigestOf(const std::string& bytes) {
    return updater_engine::DigestOf(engine_test::TestHashers(), bytes.data(), bytes.size()).value();
}

TEST(PublishedState, RoundTripsAndRefusesDamagedRecords) {
    PublishedState state;
    state.published = 1709251199;
    state.index_digest = DigestOf("index");
    state.files["a/b.bin"] = {{3, 7, 11, -5, 1700000000123456789}, DigestOf("abc")};
    state.files[""] = {};
    const std::vector<std::uint8_t> bytes = updater_engine::EncodeState(state);
    const auto decoded = updater_engine::DecodeState(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->published, state.published);
    EXPECT_EQ(decoded->index_digest, state.index_digest);
    ASSERT_EQ(decoded->files.size(), 2u);
    EXPECT_TRUE(decoded->files.at("a/b.bin").stamp == state.files["a/b.bin"].stamp);
    EXPECT_EQ(decoded->files.at("a/b.bin").digest, state.files["a/b.bin"].digest);

    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(updater_engine::DecodeState(bytes.data(), cut)) << cut;
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(updater_engine::DecodeState(longer.data(), longer.size()));
    std::vector<std::uint8_t> huge = bytes;
    huge[4 + 1 + 8 + 32 + 4] = 0xFF; // a path length beyond the record
    huge[4 + 1 + 8 + 32 + 5] = 0xFF;
    EXPECT_FALSE(updater_engine::DecodeState(huge.data(), huge.size()));

    // A record of an engine that kept no publication time: its files, and no time.
    std::vector<std::uint8_t> earlier = {'R', 'P', 'S', '1'};
    earlier.insert(earlier.end(), bytes.begin() + 4 + 1 + 8 + 32, bytes.end());
    const auto old = updater_engine::DecodeState(earlier.data(), earlier.size());
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->published);
    EXPECT_EQ(old->files.size(), 2u);
}

class FolderTest : public ::testing::Test {
protected:
    FolderTest()
        : folder(updater_engine::DestinationFolder::Open(dir.path().toStdString()).value()) {}
    std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    QTemporaryDir dir;
    updater_engine::DestinationFolder folder;
};

class PublishedStateOfAFolder : public FolderTest {};

TEST_F(PublishedStateOfAFolder, TrustsAnUnchangedFileAndHashesAChangedOne) {
    engine_test::WriteFile(Path("f"), "x");
    const Digest x = DigestOf("x");
    const Digest y = DigestOf("y");
    const auto stamp = updater_engine::StampOf(folder, "f");
    ASSERT_TRUE(stamp);

    updater_engine::FileStamp seen;
    updater_engine::Lookup lookup;
    const auto holds = [&](const std::string& path, const PublishedFile* record, std::uint64_t size,
                           const Digest& digest) {
        return updater_engine::HoldsContent(engine_test::TestHashers(), folder, path, record, size, digest,
                                            &seen, &lookup);
    };
    // A record whose stamp still holds is believed without reading the file.
    const PublishedFile believed{*stamp, y};
    EXPECT_TRUE(holds("f", &believed, 1, y));
    EXPECT_FALSE(holds("f", &believed, 1, x)); // recorded with other content
    // A record that no longer fits the file: the file is hashed.
    PublishedFile stale{*stamp, y};
    stale.stamp.inode += 1;
    EXPECT_TRUE(holds("f", &stale, 1, x));
    EXPECT_TRUE(seen == *stamp);
    EXPECT_FALSE(holds("f", &stale, 1, y));
    EXPECT_TRUE(holds("f", nullptr, 1, x));
    EXPECT_FALSE(holds("f", nullptr, 2, x)); // another size
    EXPECT_FALSE(holds("f-missing", nullptr, 1, x));
    EXPECT_EQ(lookup.found, updater_engine::Lookup::Found::missing);
}

// Whether an index would take a destination back to an older update, by the record of what was
// published there last.
TEST_F(PublishedStateOfAFolder, AnOlderIndexTakesTheDestinationBackWhileItHoldsTheRecordsFiles) {
    engine_test::WriteFile(Path("index.xml"), "v2");
    PublishedState previous;
    previous.published = 2000;
    previous.index_digest = DigestOf("v2");
    previous.files["index.xml"] = {};
    struct Case {
        const char* what;
        std::int64_t published;
        std::string index;
        bool takes_back;
    };
    const Case cases[] = {
        {"newer", 2001, "v3", false},
        {"the same index", 2000, "v2", false},
        {"the same time, other bytes", 2000, "v2'", true},
        {"older", 1999, "v1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updater_engine::TakesBack(previous, folder, c.published, DigestOf(c.index)), c.takes_back)
            << c.what;

    PublishedState untimed = previous; // an earlier engine's record
    untimed.published.reset();
    EXPECT_FALSE(updater_engine::TakesBack(untimed, folder, 1999, DigestOf("v1")));
    ::unlink(Path("index.xml").c_str()); // the administrator emptied the destination
    EXPECT_FALSE(updater_engine::TakesBack(previous, folder, 1999, DigestOf("v1")));
}

} // namespace
