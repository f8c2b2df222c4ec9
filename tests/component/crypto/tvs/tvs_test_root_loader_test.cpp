// The test-root loader over generated holders, with a verifier from the signature service.
#include "tvs_services_fixture.h"

#include "test_root_loader/json_loader.h"
#include "tvs/tvs_test_root_loader.h"

namespace tvs_test {
namespace {

using crypto::tvs::RootCertificates;

// Times are in units of 100 nanoseconds, so 3600 seconds are 36,000,000,000 units.
constexpr std::uint64_t hour = 36'000'000'000ull;
constexpr std::uint64_t day = 24 * hour;
// The holders' build day, 2025-06-01 00:00:00 (they say 22:30 on it).
constexpr std::uint64_t build_midnight = 133932096000000000ull;

// Gives each test a verifier of class 1 and a way to run the loader on a stored holder at a chosen
// time.
class TestRootLoaderTest : public ServicesFixture {
protected:
    void SetUp() override {
        Register("");
        const auto service = Get<ITvsService>();
        ITvsSignatureVerifier* created = nullptr;
        ASSERT_EQ(service->CreateVerifier(1, RevocationDatabaseIsOptional, &created), 0);
        verifier = oru::objptr_t<ITvsSignatureVerifier>::Attach(created);
    }
    oru::ResultCode Load(const std::string& holder, std::uint64_t now, RootCertificates* roots) {
        const std::string path = FixturePath("holders/" + holder + ".json");
        oru::wstring_t wide;
        // Widens the path one char at a time, which is correct for ASCII paths.
        for (char c : path)
            wide.append(static_cast<char16_t>(c));
        const auto tracer = oru::GetTracer(Locator());
        return crypto::tvs::test_root_loader::LoadTestRoots(verifier.get(), tracer.get(), wide, now, roots);
    }
    // A list with one dummy certificate, used to see what the loader does to its output. A refused
    // load must leave the single entry alone, and a successful one must replace it.
    static RootCertificates Marker() {
        RootCertificates roots;
        roots.push_back(Certificate({0x42}));
        return roots;
    }

    oru::objptr_t<ITvsSignatureVerifier> verifier;
};

TEST_F(TestRootLoaderTest, TrustedHolderGivesItsRoots) {
    RootCertificates roots = Marker();
    ASSERT_EQ(Load("good", build_midnight + 3 * day, &roots), 0);
    // Two and not three: the marker entry is gone, so the loader replaces the list and does not
    // append to it.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(ToBytes(roots[0]), Root("root-no-crl"));
    EXPECT_EQ(ToBytes(roots[1]), Root("root512"));
    EXPECT_TRUE(Traced("Loaded 2 certificates."));
    EXPECT_TRUE(Traced("Test root holder version: 1.0"));
    // The list still holds the two roots from the first load, so ending up empty shows that a
    // holder without roots clears it.
    ASSERT_EQ(Load("no-roots", build_midnight, &roots), 0);
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(Traced("Loaded 0 certificates."));
}

// The accepted times reach from less than 2 days before the build day's midnight to less than 15
// days after it. Counting starts at midnight and not at the stated 22:30: the refused offset of 15
// days is only 14 days and 1.5 hours after 22:30.
TEST_F(TestRootLoaderTest, WindowAroundTheBuildDay) {
    struct Case {
        std::int64_t offset;
        oru::ResultCode rc;
    };
    // Signed copies, because negating the unsigned constants would wrap around instead of giving
    // offsets before the build day.
    const std::int64_t h = static_cast<std::int64_t>(hour);
    const std::int64_t d = static_cast<std::int64_t>(day);
    const Case cases[] = {
        {14 * d + 23 * h, 0},
        {15 * d, oru::codes::more_than},
        {-(1 * d + 23 * h), 0},
        {-2 * d, oru::codes::less_than},
        {0, 0},
    };
    for (const Case& c : cases) {
        RootCertificates roots = Marker();
        EXPECT_EQ(Load("good",
                       static_cast<std::uint64_t>(static_cast<std::int64_t>(build_midnight) + c.offset),
                       &roots),
                  c.rc)
            << c.offset / h << " hours";
        // 1 is the untouched marker, 2 are the roots of the good holder.
        EXPECT_EQ(roots.size(), c.rc ? 1u : 2u) << "no partial result";
    }
    EXPECT_TRUE(Traced("Test root holder is expired. Current date: "));
    EXPECT_TRUE(Traced("Test root holder is not valid before build date. Current date: "));
}

TEST_F(TestRootLoaderTest, RefusedHolders) {
    struct Case {
        const char* holder;
        oru::ResultCode rc; // 1: any failure
        // Text that must appear in the trace, which also tells apart refusals that share a result
        // code.
        const char* line;
    };
    // The two date cases fail at different stages: month 12 is rejected as an invalid date, while
    // 30 February gets as far as the conversion to file time. In not-ascii the bad certificate is
    // #1, numbered from 0, so the output must stay untouched even though another certificate
    // precedes it.
    const Case cases[] = {
        {"month-12", oru::codes::invalid_argument, "Invalid date: year=2025, month=12, day=1"},
        {"february-30", 1, "Cannot convert system time to file time: 2024-02-30 00:00:00.000"},
        {"not-ascii", oru::codes::invalid_argument,
         "Not ASCII symbol in position #4 for test-root-certificate #1"},
        {"empty-text", oru::codes::invalid_argument, "Empty test-root-certificate #0"},
        {"wrong-purpose", 1, "Failed to verify test root holder, Verification Result="},
    };
    for (const Case& c : cases) {
        RootCertificates roots = Marker();
        const oru::ResultCode rc = Load(c.holder, build_midnight, &roots);
        // For these rows the exact code is left open and any failure is accepted.
        if (c.rc == 1)
            EXPECT_TRUE(oru::Failed(rc)) << c.holder;
        else
            EXPECT_EQ(rc, c.rc) << c.holder;
        EXPECT_EQ(roots.size(), 1u) << c.holder;
        EXPECT_TRUE(Traced(c.line)) << c.line;
    }
}

TEST_F(TestRootLoaderTest, UntrustedHolderAndMissingArguments) {
    // A verifier of a class whose roots do not include the holder signer's root.
    roots->roots[2] = {Root("root512")};
    const auto service = Get<ITvsService>();
    ITvsSignatureVerifier* other = nullptr;
    ASSERT_EQ(service->CreateVerifier(2, RevocationDatabaseIsOptional, &other), 0);
    // Replaces the verifier from SetUp, so Load now runs with the class 2 one.
    verifier = oru::objptr_t<ITvsSignatureVerifier>::Attach(other);
    // Not called roots, since that name is already used by the fixture member changed above.
    RootCertificates roots_out = Marker();
    // The same holder at the same time loads with the class 1 verifier, so the refusal comes from
    // the missing root alone.
    EXPECT_EQ(Load("good", build_midnight, &roots_out), oru::codes::object_is_untrusted);
    EXPECT_EQ(roots_out.size(), 1u);
    const auto tracer = oru::GetTracer(Locator());
    // A missing verifier, and below it a missing tracer, is reported as an argument error.
    EXPECT_EQ(crypto::tvs::test_root_loader::LoadTestRoots(nullptr, tracer.get(), oru::wstring_t(u"x"), 0,
                                                           &roots_out),
              oru::codes::invalid_argument);
    EXPECT_EQ(crypto::tvs::test_root_loader::LoadTestRoots(verifier.get(), nullptr, oru::wstring_t(u"x"), 0,
                                                           &roots_out),
              oru::codes::invalid_argument);
}

} // namespace
} // namespace tvs_test
