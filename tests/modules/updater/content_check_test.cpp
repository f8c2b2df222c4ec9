// The digest check: Streebog-256 as the standard gives it, and digests as index texts.
#include "content_check.h"

#include "engine_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine_test::TestHashers;
using updater_engine::Digest;

// Unwraps the optional for the tests. If hashing fails the test is marked as failed, and a default
// digest is returned so that the caller can go on.
Digest DigestOf(const std::string& bytes) {
    const std::optional<Digest> digest = updater_engine::DigestOf(TestHashers(), bytes.data(), bytes.size());
    EXPECT_TRUE(digest);
    return digest.value_or(Digest{});
}

TEST(ContentCheck, ComputesTheStandardsDigest) {
    // GOST R 34.11-2012, example 1 (63 bytes), 256-bit digest in the standard's byte order.
    const std::string m1 = "012345678901234567890123456789012345678901234567890123456789012";
    EXPECT_EQ(updater_engine::DigestText(DigestOf(m1)),
              "9d151eefd8590b89daa6ba6cb74af9275dd051026bb149a452fd84e5e57b5500");
    updater_engine::ContentHasher hasher(TestHashers()); // the same in pieces, and again after Finish
    // The split after 10 of the 63 bytes must not show in the digest.
    hasher.Update(m1.data(), 10);
    hasher.Update(m1.data() + 10, m1.size() - 10);
    EXPECT_EQ(hasher.Finish(), DigestOf(m1));
    // Nothing resets the hasher here: Finish itself has to leave it ready for new content.
    hasher.Update(m1.data(), m1.size());
    EXPECT_EQ(hasher.Finish(), DigestOf(m1));
}

TEST(ContentCheck, ParsesDigestTexts) {
    // Upper case is accepted when parsing, while DigestText writes lower case.
    const std::string hex = "9D151EEFD8590B89DAA6BA6CB74AF9275DD051026BB149A452FD84E5E57B5500";
    const auto digest = updater_engine::ParseDigest(hex);
    ASSERT_TRUE(digest);
    EXPECT_EQ(updater_engine::DigestText(*digest),
              "9d151eefd8590b89daa6ba6cb74af9275dd051026bb149a452fd84e5e57b5500");
    // One digit short (63), one too many (65), a letter that is not a hex digit, and the right
    // length of 64 with nothing but blanks.
    for (const std::string& bad : {hex.substr(1), hex + "0", "g" + hex.substr(1), std::string(64, ' ')})
        EXPECT_FALSE(updater_engine::ParseDigest(bad)) << bad;
}

TEST(ContentCheck, MatchesOnlyEqualSizeAndDigest) {
    const Digest a = DigestOf("a");
    const Digest b = DigestOf("b");
    EXPECT_TRUE(updater_engine::ContentMatches(1, a, 1, a));
    EXPECT_FALSE(updater_engine::ContentMatches(1, a, 1, b));
    // Equal digests are not enough: the sizes 2 and 1 differ, so the content does not match.
    EXPECT_FALSE(updater_engine::ContentMatches(2, a, 1, a));
    EXPECT_FALSE(updater_engine::ContentMatches(1, a, 1, std::nullopt)); // the hasher failed
}

} // namespace
