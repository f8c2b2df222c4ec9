// The verdict table through the core's verification flow, and the flow's digests checked against the
// gost engine.
#include "tvs_verdict_setup.h"
#include "tvs_verdict_table.h"

#include <cstdio>

namespace {

using tvs_test::RecordingCallbacks;
using tvs_test::VerdictRow;

class Verdict : public testing::TestWithParam<VerdictRow> {};

TEST_P(Verdict, GivesResultFlagsAndCallbacks) {
    tvs_test::LibraryScope library;
    const VerdictRow& row = GetParam();
    const tvs_test::VerdictSetup setup = tvs_test::Setup(row.setup);
    RecordingCallbacks callbacks;
    const TvsResult rc = tvs_test::VerifyFixture(row.fixture, setup, callbacks);
    const TvsVerificationResult result = callbacks.Result();
    char flags[16];
    std::snprintf(flags, sizeof(flags), "0x%x", result.flags);
    EXPECT_EQ(rc, row.result) << row.fixture << " " << row.setup << " flags " << flags;
    EXPECT_EQ(result.flags, row.flags) << row.fixture << " " << row.setup << " flags " << flags;
    EXPECT_EQ(callbacks.Seen(), row.callbacks) << row.fixture << " " << row.setup;
    // Trusted exactly when the core says so.
    EXPECT_EQ(rc == tvsOk, (result.flags & VerificationResultFlags::Trusted) != 0);
}

std::string RowName(const testing::TestParamInfo<VerdictRow>& info) {
    std::string name = std::string(info.param.fixture) + "_" + info.param.setup;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::vector<VerdictRow> AllRows() {
    std::size_t n = 0;
    const VerdictRow* rows = tvs_test::VerdictRows(&n);
    return std::vector<VerdictRow>(rows, rows + n);
}

INSTANTIATE_TEST_SUITE_P(Table, Verdict, testing::ValuesIn(AllRows()), RowName);

} // namespace

namespace {

using tvs_test::DatabaseVerdictRow;

class DatabaseVerdict : public testing::TestWithParam<DatabaseVerdictRow> {};

TEST_P(DatabaseVerdict, GivesResultFlagsAndCallbacks) {
    tvs_test::LibraryScope library;
    const DatabaseVerdictRow& row = GetParam();
    const tvs_test::Bytes database = tvs_test::Fixture(std::string("revocation/") + row.database + ".db");
    const tvs_test::Bytes root = tvs_test::Root(row.root);
    RecordingCallbacks callbacks;
    const TvsResult rc =
        TvsValidateRevocationDatabase(database.data(), static_cast<std::uint32_t>(database.size()), root.data(),
                                      static_cast<std::uint32_t>(root.size()), callbacks.Callbacks());
    const TvsVerificationResult result = callbacks.Result();
    char flags[16];
    std::snprintf(flags, sizeof(flags), "0x%x", result.flags);
    EXPECT_EQ(rc, row.result) << flags;
    EXPECT_EQ(result.flags, row.flags) << flags;
    EXPECT_EQ(callbacks.Seen(), row.callbacks);
}

std::string DatabaseRowName(const testing::TestParamInfo<DatabaseVerdictRow>& info) {
    std::string name = std::string(info.param.database) + "_" + info.param.root;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::vector<DatabaseVerdictRow> AllDatabaseRows() {
    std::size_t n = 0;
    const DatabaseVerdictRow* rows = tvs_test::DatabaseVerdictRows(&n);
    return std::vector<DatabaseVerdictRow>(rows, rows + n);
}

INSTANTIATE_TEST_SUITE_P(Table, DatabaseVerdict, testing::ValuesIn(AllDatabaseRows()), DatabaseRowName);

} // namespace
