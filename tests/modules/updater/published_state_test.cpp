// The published state kept in the key-value storage, and the check that trusts it.
#include "published_state.h"

#include "engine_harness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using updater_engine::Digest;
using updater_engine::PublishedFile;
using updater_engine::PublishedState;

Digest DigestOf(const std::string& bytes) {
    return updater_engine::DigestOf(engine_test::TestHashers(), bytes.data(), bytes.size()).value();
}

TEST(PublishedState, RoundTripsAndRefusesDamagedRecords) {
    PublishedState state;
    state.files["a/b.bin"] = {{3, 7, 11, -5, 1700000000123456789}, DigestOf("abc")};
    state.files[""] = {};
    const std::vector<std::uint8_t> bytes = updater_engine::EncodeState(state);
    const auto decoded = updater_engine::DecodeState(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->files.size(), 2u);
    EXPECT_TRUE(decoded->files.at("a/b.bin").stamp == state.files["a/b.bin"].stamp);
    EXPECT_EQ(decoded->files.at("a/b.bin").digest, state.files["a/b.bin"].digest);

    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(updater_engine::DecodeState(bytes.data(), cut)) << cut;
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(updater_engine::DecodeState(longer.data(), longer.size()));
    std::vector<std::uint8_t> huge = bytes;
    huge[8] = 0xFF; // a path length beyond the record
    huge[9] = 0xFF;
    EXPECT_FALSE(updater_engine::DecodeState(huge.data(), huge.size()));
}

TEST(PublishedState, TrustsAnUnchangedFileAndHashesAChangedOne) {
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/f";
    engine_test::WriteFile(path, "x");
    const Digest x = DigestOf("x");
    const Digest y = DigestOf("y");
    const auto stamp = updater_engine::StampOf(path);
    ASSERT_TRUE(stamp);

    updater_engine::FileStamp seen;
    // A record whose stamp still holds is believed without reading the file.
    const PublishedFile believed{*stamp, y};
    EXPECT_TRUE(updater_engine::HoldsContent(engine_test::TestHashers(), path, &believed, 1, y, &seen));
    EXPECT_FALSE(updater_engine::HoldsContent(engine_test::TestHashers(), path, &believed, 1, x,
                                              &seen)); // recorded with other content
    // A record that no longer fits the file: the file is hashed.
    PublishedFile stale{*stamp, y};
    stale.stamp.inode += 1;
    EXPECT_TRUE(updater_engine::HoldsContent(engine_test::TestHashers(), path, &stale, 1, x, &seen));
    EXPECT_TRUE(seen == *stamp);
    EXPECT_FALSE(updater_engine::HoldsContent(engine_test::TestHashers(), path, &stale, 1, y, &seen));
    EXPECT_TRUE(updater_engine::HoldsContent(engine_test::TestHashers(), path, nullptr, 1, x, &seen));
    EXPECT_FALSE(
        updater_engine::HoldsContent(engine_test::TestHashers(), path, nullptr, 2, x, &seen)); // another size
    EXPECT_FALSE(
        updater_engine::HoldsContent(engine_test::TestHashers(), path + "-missing", nullptr, 1, x, &seen));
}

} // namespace
