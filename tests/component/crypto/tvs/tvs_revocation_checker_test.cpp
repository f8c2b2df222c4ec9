// The core's revocation checker over generated containers: which databases it attaches, the reports
// of every problem, and the two checks at the signing time.
#include "tvs/tvs_flags.h"
#include "tvs/tvs_revocation.h"

#include "revocation_writer.h"
#include "tvs_verdict_setup.h"

namespace {

using tvs_test::Bytes;
using tvs_test::RecordingCallbacks;
using namespace VerificationResultFlags;

// Ticks count 100 ns units, as the value of second shows: 10000000 of them make one second. The
// fixtures place their revocation times around t, so moving t by a single second flips an expected
// answer.
const std::uint64_t t = tvs_fixture::Ticks(2025, 6, 1, 12, 0, 0);
const std::uint64_t second = 10000000;

// Owns one reference to a checker and drops it through the operations table. The pointer stays
// null when creation fails, hence the test in the destructor. A copy of this struct would release
// the same reference twice, so it is passed by reference.
struct Checker {
    TvsRevocationChecker* checker = nullptr;
    ~Checker() {
        if (checker)
            checker->operations->release(checker);
    }
};

// A checker over root (required) and root512 (optional), with a container fixture or none.
TvsResult Create(const std::string& container, RecordingCallbacks& callbacks, Checker& out,
                 int need_database = 0) {
    // The slices only point into these two locals, which must live until the creation call
    // returns. They are gone once Create returns, though the tests go on using the checker.
    const Bytes root = tvs_test::Root("root"), root512 = tvs_test::Root("root512");
    const TvsSlice required[] = {tvs_test::Slice(root)};
    const TvsSlice optional[] = {tvs_test::Slice(root512)};
    // An empty name stands for no container at all, passed on as a null pointer with size 0. That
    // is a different case from the "empty" fixture, which is a container file.
    const Bytes bytes = container.empty() ? Bytes{} : tvs_test::Fixture("revocation/" + container + ".rdb");
    return TvsCreateRevocationChecker(
        required, 1, optional, 1, need_database, bytes.empty() ? nullptr : bytes.data(),
        static_cast<std::uint32_t>(bytes.size()), callbacks.Callbacks(), &out.checker);
}

// The map is static because the returned slice points into it; a local map would leave the slice
// dangling. A name that is not listed makes at() throw, which fails the test instead of checking a
// wrong serial.
TvsSlice Serial(const std::string& certificate) {
    // The serials of the generated certificates: 7A and one octet (see the generator).
    static std::map<std::string, Bytes> serials = {{"root", {0x7A, 0x01}},
                                                   {"root512", {0x7A, 0x11}},
                                                   {"leaf", {0x7A, 0x03}},
                                                   {"leaf-revoked", {0x7A, 0x71}},
                                                   {"leaf-revoked-later", {0x7A, 0x72}}};
    return tvs_test::Slice(serials.at(certificate));
}

// Looks a certificate up under the root whose serial selects the hierarchy, and returns the flags
// that the check raised. The flags start at 0, so an answer of 0 means that nothing was raised,
// also when an error is expected. A wrong result is recorded as a failure but does not stop the
// caller.
std::uint32_t CheckSerial(TvsRevocationChecker* c, const std::string& root, const std::string& certificate,
                          std::uint64_t time, TvsResult expected = tvsOk) {
    std::uint32_t flags = 0;
    const TvsSlice r = Serial(root), s = Serial(certificate);
    EXPECT_EQ(c->operations->check_serial(c, &r, &s, time, &flags), expected);
    return flags;
}

// Runs the same questions over two containers, so the answers must not depend on the order in
// which a database lists its entries.
TEST(TvsRevocationChecker, JudgesRevocationAtTheTimeChecked) {
    tvs_test::LibraryScope library;
    for (const char* container : {"good", "unsorted"}) {
        RecordingCallbacks callbacks;
        Checker c;
        ASSERT_EQ(Create(container, callbacks, c), 0);
        // The database is checked in mode 4 after a reset, then loaded; the optional root has none.
        EXPECT_EQ(callbacks.Seen(),
                  "reset created fmt0 proc sd? sd+ si? si+ cc+2 cv tc+2 tv si= sd= emb fin1 rdb checker");
        // These four lines pin down both revocation times to within a second. leaf-revoked is
        // clear at t - 1 s and revoked at t, so its time lies after the first and no later than
        // the second; leaf-revoked-later is clear at t and revoked at t + 1 s. What counts is the
        // time passed in, not the current time.
        EXPECT_EQ(CheckSerial(c.checker, "root", "leaf-revoked", t), Revoked) << container;
        EXPECT_EQ(CheckSerial(c.checker, "root", "leaf-revoked", t - second), 0u);
        EXPECT_EQ(CheckSerial(c.checker, "root", "leaf-revoked-later", t), 0u);
        EXPECT_EQ(CheckSerial(c.checker, "root", "leaf-revoked-later", t + second), Revoked);
        EXPECT_EQ(CheckSerial(c.checker, "root", "leaf", t), 0u);
        // The optional root has no database in these containers. The check still succeeds, but
        // says through its flag that nothing was looked up, which a caller must be able to tell
        // from a clear answer of 0.
        EXPECT_EQ(CheckSerial(c.checker, "root512", "leaf", t), RevocationCheckSkipped);
        EXPECT_EQ(CheckSerial(c.checker, "leaf", "leaf", t, tvsErrUnknown), 0u); // no such root

        // The signature entry: the digest before the block of the object, with its signer's serial.
        RecordingCallbacks verification;
        // The verification is run only so that its callbacks record the digest that the revoked
        // entry is listed under. The slice below points into verification, which therefore has to
        // outlive the checks.
        tvs_test::VerifyFixture("revoked-signature", tvs_test::Setup("no-rdb"), verification);
        const TvsSlice digest = tvs_test::Slice(verification.digest_before_block);
        const Bytes zeros(32, 0);
        const TvsSlice other = tvs_test::Slice(zeros);
        const TvsSlice root = Serial("root"), leaf = Serial("leaf"), revoked = Serial("leaf-revoked");
        std::uint32_t flags = 0;
        EXPECT_EQ(c.checker->operations->check_entry(c.checker, &root, &leaf, 1, &digest, &flags), 0);
        EXPECT_EQ(flags, Revoked);
        // Reset once for the three checks that follow, each of which changes one part of the
        // matching entry: the signer's serial, the algorithm number (2 for 1), then the digest.
        // The flags are not cleared in between, so the single comparison with 0 afterwards shows a
        // bit raised by any of the three.
        flags = 0;
        EXPECT_EQ(c.checker->operations->check_entry(c.checker, &root, &revoked, 1, &digest, &flags), 0);
        EXPECT_EQ(c.checker->operations->check_entry(c.checker, &root, &leaf, 2, &digest, &flags), 0);
        EXPECT_EQ(c.checker->operations->check_entry(c.checker, &root, &leaf, 1, &other, &flags), 0);
        EXPECT_EQ(flags, 0u);
        // An unlisted root is an error here too, as in check_serial, and not a skipped check.
        EXPECT_EQ(c.checker->operations->check_entry(c.checker, &leaf, &leaf, 1, &digest, &flags),
                  tvsErrUnknown);
        // A reference more keeps it alive past the creator's release.
        TvsRevocationChecker* more = c.checker->operations->add_reference(c.checker);
        // Pairs with add_reference. The destructor of c then drops the reference that came from
        // the creation, so each reference is released exactly once.
        more->operations->release(more);
    }
}

// With no container, even the required root needs no database: the creation succeeds, no database
// check is started, and a certificate that "good" lists as revoked comes back as skipped instead
// of revoked.
TEST(TvsRevocationChecker, WithoutContainerSkipsEveryCheck) {
    tvs_test::LibraryScope library;
    RecordingCallbacks callbacks;
    Checker c;
    ASSERT_EQ(Create("", callbacks, c), 0);
    EXPECT_EQ(callbacks.Seen(), "checker");
    EXPECT_EQ(CheckSerial(c.checker, "root", "leaf-revoked", t), RevocationCheckSkipped);
}

// One container fixture with the result and the exact reports that its creation must give. Since
// the reports are compared as one string, their order and number count as well as their text.
struct CreationRow {
    const char* container;
    int need_database; // of the optional root512
    TvsResult result;
    const char* reports; // the OnRdbLoadFailed reports, "message|id|index|result", joined by ";"
};

TEST(TvsRevocationChecker, ReportsEveryProblemOfTheContainer) {
    tvs_test::LibraryScope library;
    // In the reports of an absent database, the index follows the order in which Create passes the
    // roots: 7a01 is the required root at 0 and 7a11 the optional one at 1. The last row shows
    // that the creation does not stop at the first root without a database, but reports both.
    const CreationRow rows[] = {
        {"good", 0, tvsOk, ""},
        {"duplicate", 0, tvsErrRdbAlreadyExists, "Duplicate revocation database.|7a01|1|-20"},
        {"untrusted", 0, tvsErrUntrusted, "Failed to verify signature of revocation database.|7a01|0|-17"},
        {"empty", 0, tvsErrRdbAbsent, "Required revocation database is absent.|7a01|0|-19"},
        {"broken-layout", 0, tvsErrInvalidFormat, "Failed to load revocation database.|7a01|0|-4"},
        // A size field that takes in a byte of the database's signature block, which was never signed.
        {"size-past-signed", 0, tvsErrInvalidArgument, "Failed to load revocation database.|7a01|0|-3"},
        {"not-a-database", 0, tvsErrInvalidFormat, "Failed to get revocation databases identifier.||0|-4"},
        // Databases of other hierarchies (one with an empty id) are ignored.
        {"foreign", 0, tvsErrRdbAbsent, "Required revocation database is absent.|7a01|0|-19"},
        // The optional root needs its database too when the flag says so.
        {"good", 1, tvsErrRdbAbsent, "Required revocation database is absent.|7a11|1|-19"},
        {"two-hierarchies", 1, tvsOk, ""},
        {"empty", 1, tvsErrRdbAbsent,
         "Required revocation database is absent.|7a01|0|-19;Required revocation database is "
         "absent.|7a11|1|-19"},
    };
    for (const CreationRow& row : rows) {
        RecordingCallbacks callbacks;
        Checker c;
        EXPECT_EQ(Create(row.container, callbacks, c, row.need_database), row.result) << row.container;
        // Joined with ";" only between reports, so a row without any compares equal to the empty
        // string.
        std::string reports;
        for (const std::string& r : callbacks.rdb_failures)
            reports += (reports.empty() ? "" : ";") + r;
        EXPECT_EQ(reports, row.reports) << row.container;
        // A failed creation must leave the pointer null; otherwise the destructor of c would
        // release something that was never handed out.
        EXPECT_EQ(c.checker != nullptr, row.result == tvsOk);
    }
}

// A container that cannot be read at all is reported once, with an empty id and index -1, because
// the failure belongs to no single database.
TEST(TvsRevocationChecker, RefusesAContainerThatDoesNotLoad) {
    tvs_test::LibraryScope library;
    const Bytes root = tvs_test::Root("root");
    const TvsSlice roots[] = {tvs_test::Slice(root)};
    const Bytes broken = tvs_test::Text("CBDT but nothing else");
    RecordingCallbacks callbacks;
    TvsRevocationChecker* checker = nullptr;
    EXPECT_EQ(TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, broken.data(),
                                         static_cast<std::uint32_t>(broken.size()), callbacks.Callbacks(),
                                         &checker),
              tvsErrInvalidFormat);
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(callbacks.rdb_failures.size(), 1u);
    EXPECT_EQ(callbacks.rdb_failures[0], "Failed to load revocation databases container.||-1|-4");
}

// The callback's own answer, -5, does not come back as the result. The dropped database leaves the
// required root without one, and that is the single failure reported.
TEST(TvsRevocationChecker, LeavesOutADatabaseItsCallbackRefuses) {
    tvs_test::LibraryScope library;
    RecordingCallbacks callbacks;
    callbacks.rdb_answer = -5; // the database is dropped, not the creation failed by it
    Checker c;
    EXPECT_EQ(Create("good", callbacks, c), tvsErrRdbAbsent);
    ASSERT_EQ(callbacks.rdb_failures.size(), 1u);
    EXPECT_EQ(callbacks.rdb_failures[0], "Required revocation database is absent.|7a01|0|-19");
}

TEST(TvsRevocationChecker, RefusesMissingArgumentsAndUnacceptableRoots) {
    tvs_test::LibraryScope library;
    RecordingCallbacks callbacks;
    TvsRevocationChecker* checker = nullptr;
    const Bytes root = tvs_test::Root("root");
    const Bytes leaf = tvs_test::Fixture("cms/good.bin");
    // Only the first element is an acceptable root. The calls below choose what is used through
    // the count, so a count of 1 leaves the second element out.
    const TvsSlice roots[] = {tvs_test::Slice(root), tvs_test::Slice(leaf)};
    const TvsSlice missing[] = {TvsSlice{nullptr, 0}};
    const std::uint8_t byte = 0;
    EXPECT_EQ(
        TvsCreateRevocationChecker(nullptr, 1, nullptr, 0, 0, nullptr, 0, callbacks.Callbacks(), &checker),
        tvsErrInvalidArgument);
    EXPECT_EQ(
        TvsCreateRevocationChecker(roots, 0, nullptr, 0, 0, nullptr, 0, callbacks.Callbacks(), &checker),
        tvsErrInvalidArgument);
    // A null array is refused when its count is not 0; the calls with a count of 0 show that null
    // is fine there. The next call applies the same rule to the container, with a null pointer and
    // size 5.
    EXPECT_EQ(
        TvsCreateRevocationChecker(roots, 1, nullptr, 1, 0, nullptr, 0, callbacks.Callbacks(), &checker),
        tvsErrInvalidArgument);
    EXPECT_EQ(
        TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, nullptr, 5, callbacks.Callbacks(), &checker),
        tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, nullptr, 0, nullptr, &checker),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, &byte, 0, callbacks.Callbacks(), nullptr),
              tvsErrInvalidArgument);
    EXPECT_EQ(
        TvsCreateRevocationChecker(missing, 1, nullptr, 0, 0, nullptr, 0, callbacks.Callbacks(), &checker),
        tvsErrInvalidArgument);
    // An object is no root: refused with its index.
    EXPECT_EQ(
        TvsCreateRevocationChecker(roots, 1, &roots[1], 1, 0, nullptr, 0, callbacks.Callbacks(), &checker),
        tvsErrInvalidFormat);
    // The index runs on from the required roots into the optional ones: the refused root is
    // element 0 of the optional array, after one required root, so it is reported as 1. The list
    // gathers over the whole test, so this also shows that the calls above refused no root through
    // the callback.
    EXPECT_EQ(callbacks.refused_roots, std::vector<std::uint32_t>{1});
    TvsUninitializeLibrary();
    EXPECT_EQ(
        TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, nullptr, 0, callbacks.Callbacks(), &checker),
        tvsErrNotInitialized);
    // Balances the call above, so the library is initialized again when the LibraryScope object
    // goes out of scope.
    TvsInitializeLibrary();
}

} // namespace
