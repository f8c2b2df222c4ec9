// The verdict table through the core's verification flow, and the flow's digests checked against the
// gost engine.
#include "openssl_signer.h"
#include "pe_writer.h"
#include "tvs_verdict_setup.h"
#include "tvs_verdict_table.h"

#include <cstdio>
#include <filesystem>

namespace {

using tvs_test::RecordingCallbacks;
using tvs_test::VerdictRow;

class Verdict : public testing::TestWithParam<VerdictRow> {};

// Runs one row: verifies its fixture under its setup and compares the result, the exact flags and
// the order of the callbacks. Expectations rather than assertions let one run show all the
// differences of a row.
TEST_P(Verdict, GivesResultFlagsAndCallbacks) {
    tvs_test::LibraryScope library;
    const VerdictRow& row = GetParam();
    const tvs_test::VerdictSetup setup = tvs_test::Setup(row.setup);
    RecordingCallbacks callbacks;
    const TvsResult rc = tvs_test::VerifyFixture(row.fixture, setup, callbacks);
    const TvsVerificationResult result = callbacks.Result();
    char flags[16];
    // The flags go into the messages in hex, where single bits can be read off. "0x", eight digits
    // and the end mark take 11 of the 16 characters.
    std::snprintf(flags, sizeof(flags), "0x%x", result.flags);
    EXPECT_EQ(rc, row.result) << row.fixture << " " << row.setup << " flags " << flags;
    EXPECT_EQ(result.flags, row.flags) << row.fixture << " " << row.setup << " flags " << flags;
    EXPECT_EQ(callbacks.Seen(), row.callbacks) << row.fixture << " " << row.setup;
    // Trusted exactly when the core says so.
    EXPECT_EQ(rc == tvsOk, (result.flags & VerificationResultFlags::Trusted) != 0);
}

// A test name of two texts: letters and digits, "_" for anything else.
std::string TestName(const std::string& a, const std::string& b) {
    // Test names may hold letters, digits and underscores and must be unique within the suite.
    // "catalog-only" and "default" give "catalog_only_default", so two rows must differ in more
    // than punctuation.
    std::string name = a + "_" + b;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Copies a table into a vector for ValuesIn. The table function returns its first row and writes
// the count through the pointer, and the row type is deduced from that function.
template <typename Row>
std::vector<Row> All(const Row* (*table)(std::size_t*)) {
    std::size_t n = 0;
    const Row* rows = table(&n);
    return std::vector<Row>(rows, rows + n);
}

INSTANTIATE_TEST_SUITE_P(Table, Verdict, testing::ValuesIn(All(tvs_test::VerdictRows)),
                         [](const testing::TestParamInfo<VerdictRow>& info) {
                             return TestName(info.param.fixture, info.param.setup);
                         });

} // namespace

namespace {

using tvs_test::DatabaseVerdictRow;

class DatabaseVerdict : public testing::TestWithParam<DatabaseVerdictRow> {};

// Validates a revocation database directly against one root, with no verifier created, and
// compares the same three things as the verdict test.
TEST_P(DatabaseVerdict, GivesResultFlagsAndCallbacks) {
    tvs_test::LibraryScope library;
    const DatabaseVerdictRow& row = GetParam();
    const tvs_test::Bytes database = tvs_test::Fixture(std::string("revocation/") + row.database + ".db");
    const tvs_test::Bytes root = tvs_test::Root(row.root);
    RecordingCallbacks callbacks;
    const TvsResult rc = TvsValidateRevocationDatabase(
        database.data(), static_cast<std::uint32_t>(database.size()), root.data(),
        static_cast<std::uint32_t>(root.size()), callbacks.Callbacks());
    const TvsVerificationResult result = callbacks.Result();
    char flags[16];
    std::snprintf(flags, sizeof(flags), "0x%x", result.flags);
    EXPECT_EQ(rc, row.result) << flags;
    EXPECT_EQ(result.flags, row.flags) << flags;
    EXPECT_EQ(callbacks.Seen(), row.callbacks);
}

INSTANTIATE_TEST_SUITE_P(Table, DatabaseVerdict, testing::ValuesIn(All(tvs_test::DatabaseVerdictRows)),
                         [](const testing::TestParamInfo<DatabaseVerdictRow>& info) {
                             return TestName(info.param.database, info.param.root);
                         });

} // namespace

namespace {

bool Exists(const std::string& relative) {
    return std::filesystem::exists(tvs_test::FixturePath(relative));
}

// openssl verify of one certificate file under every generated root at the signing time.
void ExpectOpensslVerifies(const std::string& leaf, const std::string& untrusted) {
    // The fixed time keeps the answer independent of the day on which the test runs.
    std::vector<std::string> command{
        "openssl", "verify",     "-engine", "gost",
        "-attime", "1748779200", "-CAfile", tvs_test::FixturePath("pki/roots.pem")};
    // Intermediate certificates only help to build the chain and are not trusted as roots. The
    // file is optional, as a leaf may stand directly under a root.
    if (Exists(untrusted)) {
        command.push_back("-untrusted");
        command.push_back(tvs_test::FixturePath(untrusted));
    }
    command.push_back(tvs_test::FixturePath(leaf));
    // The check rests on Run throwing when the command fails; the output is not looked at.
    EXPECT_NO_THROW(tvs_fixture::Run(command, {}, nullptr)) << leaf;
}

TEST(VerdictIndependently, OpensslAcceptsTheChainsOfEveryTrustedRow) {
    std::size_t n = 0, checked = 0;
    const VerdictRow* rows = tvs_test::VerdictRows(&n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string base = std::string("cms/") + rows[i].fixture;
        if (rows[i].result != tvsOk || !Exists(base + ".leaf.pem"))
            continue;
        ExpectOpensslVerifies(base + ".leaf.pem", base + ".untrusted.pem");
        // The second chain of the same fixture. Its leaf is not looked for beforehand, so a row
        // that has the first leaf but lacks this one fails instead of being skipped.
        ExpectOpensslVerifies(base + ".tsa-leaf.pem", base + ".tsa-untrusted.pem");
        ++checked;
    }
    // Rows without a leaf file are skipped silently, so this lower bound keeps the test from
    // passing when the fixtures are absent.
    EXPECT_GE(checked, 10u);
}

// Feeds the bytes to the engine on standard input. With -binary the answer is the raw 32 bytes and
// not hex text.
tvs_test::Bytes EngineDigest(const tvs_test::Bytes& bytes) {
    tvs_test::Bytes digest;
    tvs_fixture::Run({"openssl", "dgst", "-engine", "gost", "-md_gost12_256", "-binary"}, bytes, &digest);
    return digest;
}

TEST(VerdictIndependently, ContentDigestsAreTheEnginesDigests) {
    tvs_test::LibraryScope library;
    for (const char* fixture : {"good", "chain10", "pe32", "unsigned", "catalog-only"}) {
        RecordingCallbacks callbacks;
        // The result is left aside on purpose: the list includes an unsigned object, and the
        // digests are compared whatever the verdict.
        tvs_test::VerifyFixture(fixture, tvs_test::Setup("default"), callbacks);
        // A copy of its own, so that zeroing fields below changes only what the engine hashes.
        tvs_test::Bytes bytes = tvs_test::Fixture(std::string("cms/") + fixture + ".bin");
        if (std::string(fixture) == "pe32") {
            // The reader takes the CheckSum and the certificate-table entry as zeros.
            const tvs_fixture::PeOptions image;
            std::fill_n(bytes.begin() + tvs_fixture::PeChecksumOffset(image), 4, 0);
            std::fill_n(bytes.begin() + tvs_fixture::PeCertificateEntryOffset(image), 8, 0);
        }
        // Stops here on a mismatch, since the prefix taken below relies on the sizes agreeing.
        ASSERT_EQ(callbacks.total_size, bytes.size()) << fixture;
        // The block ends the object; an object without one is checked whole.
        EXPECT_EQ(callbacks.checked_size + callbacks.container_size, bytes.size()) << fixture;
        const tvs_test::Bytes before(bytes.begin(),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(callbacks.checked_size));
        // With a block, the first digest covers just the bytes in front of it. Without one, the
        // checked size equals the object's size and that digest stays 32 zero bytes.
        if (callbacks.checked_size < bytes.size())
            EXPECT_EQ(tvs_test::ToHex(callbacks.digest_before_block), tvs_test::ToHex(EngineDigest(before)))
                << fixture;
        else
            EXPECT_EQ(callbacks.digest_before_block, tvs_test::Bytes(32, 0)) << fixture;
        // The second digest covers the block as well, so it is compared over all the bytes in both
        // cases.
        EXPECT_EQ(tvs_test::ToHex(callbacks.digest_whole), tvs_test::ToHex(EngineDigest(bytes))) << fixture;
    }
}

} // namespace
