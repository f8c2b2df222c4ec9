// The verifier's operations: creation from roots, clones and catalogs, argument checks, read and
// callback failures.
#include "tvs/tvs_flags.h"
#include "tvs/tvs_verifier.h"

#include "core/tvs_verify_flow.h"
#include "tvs_verdict_setup.h"

namespace {

using tvs_test::Bytes;
using tvs_test::MemoryObject;
using tvs_test::RecordingCallbacks;
using namespace VerificationResultFlags;

// Owns the verifier that a create or clone call writes into the field, and frees it when the test
// leaves its scope. A test that frees the verifier by hand must set the field to null afterwards,
// or it would be freed twice.
struct Verifier {
    TvsVerifier* verifier = nullptr;
    ~Verifier() {
        if (verifier)
            TvsFreeVerifier(verifier);
    }
};

// A checker without container over the first root.
TvsRevocationChecker* SkippingChecker() {
    // The root bytes and the callback record are locals that end with this function, so the tests
    // rely on the checker needing neither once it has been created. The caller gets the one
    // reference and has to release it.
    const Bytes root = tvs_test::Root("root");
    const TvsSlice roots[] = {tvs_test::Slice(root)};
    RecordingCallbacks callbacks;
    TvsRevocationChecker* checker = nullptr;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a pointer.
    EXPECT_EQ(
        TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, nullptr, 0, callbacks.Callbacks(), &checker), 0);
    return checker;
}

// Creates a verifier whose roots are the named certificates, in the order given, so an index in
// refused_roots is also the position of the name in the list.
TvsResult Create(const std::vector<std::string>& certificates, RecordingCallbacks& callbacks, Verifier& out) {
    std::vector<Bytes> der;
    for (const std::string& name : certificates)
        der.push_back(tvs_test::Fixture("pki/" + name + ".der"));
    // The slices are taken over the buffers in `der`, which therefore has to stay alive and
    // unchanged until the create call has returned.
    const std::vector<TvsSlice> roots = tvs_test::Slices(der);
    TvsRevocationChecker* checker = SkippingChecker();
    const TvsResult rc = TvsCreateVerifier_Ex(roots.data(), static_cast<std::uint32_t>(roots.size()), checker,
                                              callbacks.Callbacks(), &out.verifier);
    // Released whatever the result was: after a success the verifier goes on with its own
    // reference, and after a failure this drops the checker that nobody needs any more.
    checker->operations->release(checker);
    return rc;
}

// Verifies one fixture held in memory, without a purpose list. The object ends with the call, so
// the verifier can read it only while the operation runs.
TvsResult Verify(TvsVerifier* verifier, const std::string& fixture, RecordingCallbacks& callbacks) {
    MemoryObject object{tvs_test::Fixture("cms/" + fixture + ".bin")};
    return TvsVerifyObjectByCallback_Ex(verifier, nullptr, 0, callbacks.Callbacks(), MemoryObject::Read,
                                        &object);
}

TvsResult Load(TvsVerifier* verifier, const std::string& catalog, RecordingCallbacks& callbacks) {
    return tvs_test::LoadCatalog(verifier, catalog, callbacks);
}

TEST(TvsVerifier, RefusesRootsThatAreNoSelfSignedAuthorities) {
    tvs_test::LibraryScope library;
    const struct {
        const char* certificate;
        TvsResult result;
    } rows[] = {
        {"inter", tvsErrInvalidValue},             // not self-issued
        {"refused-not-ca", tvsErrInvalidValue},    // basicConstraints without cA
        {"refused-no-key-id", tvsErrInvalidValue}, // no subject key identifier
        {"refused-bad-signature", tvsErrInvalidSignature},
    };
    // Each row gets a fresh record and verifier, so that a refused root of one row cannot show up
    // in the next.
    for (const auto& row : rows) {
        RecordingCallbacks callbacks;
        Verifier v;
        // The good root stands first and the faulty one second. The expected index 1 thus shows
        // that the good one was passed over and that the refusal names the position in the
        // caller's array.
        EXPECT_EQ(Create({"root", row.certificate}, callbacks, v), row.result) << row.certificate;
        EXPECT_EQ(callbacks.refused_roots, std::vector<std::uint32_t>{1}) << row.certificate;
        EXPECT_EQ(v.verifier, nullptr);
    }
    // Bytes that are no certificate; and no bytes, which is out of memory and not reported.
    const Bytes garbage = tvs_test::Text("no certificate");
    // The second slice has a valid pointer and only its length is zero, so it is the length that
    // leads to the different result.
    const TvsSlice bad[] = {tvs_test::Slice(garbage), TvsSlice{garbage.data(), 0}};
    TvsRevocationChecker* checker = SkippingChecker();
    RecordingCallbacks callbacks;
    TvsVerifier* verifier = nullptr;
    EXPECT_EQ(TvsCreateVerifier_Ex(&bad[0], 1, checker, callbacks.Callbacks(), &verifier),
              tvsErrInvalidFormat);
    EXPECT_EQ(TvsCreateVerifier_Ex(&bad[1], 1, checker, callbacks.Callbacks(), &verifier), tvsErrBadAlloc);
    // Both calls above wrote to this one record. The single 0 comes from the garbage bytes; a
    // report for the empty slice would have made it {0, 0}.
    EXPECT_EQ(callbacks.refused_roots, std::vector<std::uint32_t>{0});
    checker->operations->release(checker);
}

TEST(TvsVerifier, RefusesMissingArguments) {
    tvs_test::LibraryScope library;
    const Bytes root = tvs_test::Root("root");
    const TvsSlice roots[] = {tvs_test::Slice(root)};
    TvsRevocationChecker* checker = SkippingChecker();
    RecordingCallbacks callbacks;
    // A callback record that exists but whose table pointer is null, which is a different case
    // from passing no record at all.
    TvsResultCallbacks tableless{nullptr};
    TvsVerifier* v = nullptr;
    // Each of these calls spoils one argument of an otherwise valid set, so the refusal can only
    // come from that argument. The count of 0 is refused just like the null array.
    EXPECT_EQ(TvsCreateVerifier_Ex(nullptr, 1, checker, callbacks.Callbacks(), &v), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateVerifier_Ex(roots, 0, checker, callbacks.Callbacks(), &v), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateVerifier_Ex(roots, 1, nullptr, callbacks.Callbacks(), &v), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateVerifier_Ex(roots, 1, checker, nullptr, &v), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateVerifier_Ex(roots, 1, checker, &tableless, &v), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateVerifier_Ex(roots, 1, checker, callbacks.Callbacks(), nullptr), tvsErrInvalidArgument);
    ASSERT_EQ(TvsCreateVerifier_Ex(roots, 1, checker, callbacks.Callbacks(), &v), 0);
    checker->operations->release(checker); // the verifier holds its own reference
    // The refused clone gets the live verifier's variable as its output. It must leave the
    // variable alone, since the calls below go on using `v`.
    EXPECT_EQ(TvsCloneVerifier(nullptr, &v), tvsErrInvalidArgument);
    EXPECT_EQ(TvsFreeVerifier(nullptr), tvsErrInvalidArgument);

    MemoryObject object{tvs_test::Fixture("cms/good.bin")};
    const std::uint8_t purpose = 1;
    // Without callbacks, or with a record lacking its table, like every other missing argument.
    EXPECT_EQ(TvsVerifyObjectByCallback_Ex(v, nullptr, 0, nullptr, MemoryObject::Read, &object),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsVerifyObjectByCallback_Ex(v, nullptr, 0, &tableless, MemoryObject::Read, &object),
              tvsErrInvalidArgument);
    EXPECT_EQ(
        TvsVerifyObjectByCallback_Ex(nullptr, nullptr, 0, callbacks.Callbacks(), MemoryObject::Read, &object),
        tvsErrInvalidArgument);
    // A null purpose list goes together with a count of 0 only; with a count of 3 it is a missing
    // argument.
    EXPECT_EQ(TvsVerifyObjectByCallback_Ex(v, nullptr, 3, callbacks.Callbacks(), MemoryObject::Read, &object),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsVerifyObjectByCallback_Ex(v, nullptr, 0, callbacks.Callbacks(), nullptr, &object),
              tvsErrInvalidArgument);
    // The reverse case is accepted: with a count of 0 the pointer may be set, and the purpose list
    // counts as absent.
    EXPECT_EQ(
        TvsVerifyObjectByCallback_Ex(v, &purpose, 0, callbacks.Callbacks(), MemoryObject::Read, &object),
        tvsOk);
    EXPECT_EQ(TvsVerifyObjectByCallbackWithAdditionalContent_Ex(v, MemoryObject::Read, &object, nullptr, 0,
                                                                nullptr, 0, nullptr),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsVerifyObjectByCallbackWithAdditionalContent_Ex(v, MemoryObject::Read, &object, nullptr, 0,
                                                                nullptr, 0, &tableless),
              tvsErrInvalidArgument);
    // The same rule holds for the additional content: null with length 0 passes in the other
    // calls, while null with length 4 is refused.
    EXPECT_EQ(TvsVerifyObjectByCallbackWithAdditionalContent_Ex(v, MemoryObject::Read, &object, nullptr, 4,
                                                                nullptr, 0, callbacks.Callbacks()),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsVerifyObjectByCallbackWithAdditionalContent_Ex(nullptr, MemoryObject::Read, &object, nullptr,
                                                                0, nullptr, 0, callbacks.Callbacks()),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsLoadSignaturesCatalogByCallback(v, MemoryObject::Read, &object, nullptr),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsLoadSignaturesCatalogByCallback(v, nullptr, &object, callbacks.Callbacks()),
              tvsErrInvalidArgument);
    EXPECT_EQ(TvsValidateRevocationDatabase(nullptr, 1, root.data(), 1, callbacks.Callbacks()),
              tvsErrInvalidArgument);

    // The library is shut down while the verifier still exists. Verifying and freeing are then
    // both refused, and the refused free must leave the verifier whole, because the free after the
    // new initialization is expected to succeed.
    TvsUninitializeLibrary();
    EXPECT_EQ(TvsVerifyObjectByCallback_Ex(v, nullptr, 0, callbacks.Callbacks(), MemoryObject::Read, &object),
              tvsErrNotInitialized);
    EXPECT_EQ(TvsFreeVerifier(v), tvsErrNotInitialized);
    TvsInitializeLibrary();
    EXPECT_EQ(TvsFreeVerifier(v), 0);
}

TEST(TvsVerifier, StopsWhenACallbackFails) {
    tvs_test::LibraryScope library;
    // `entry` picks the callback that fails and `seen` is the trace up to and including it. The
    // rows over "good" follow the order of a whole successful run, each one mark longer than the
    // row before; the last three need other fixtures to reach their callback.
    const struct {
        int entry;
        const char* fixture;
        const char* seen;
    } rows[] = {
        {21, "good", "fmt0"},
        {2, "good", "fmt0 proc"},
        {16, "good", "fmt0 proc sd?"},
        {14, "good", "fmt0 proc sd? sd+"},
        {13, "good", "fmt0 proc sd? sd+ si?"},
        {4, "good", "fmt0 proc sd? sd+ si? si+"},
        {6, "good", "fmt0 proc sd? sd+ si? si+ cc+3"},
        {10, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv"},
        {8, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2"},
        {11, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv"},
        {12, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si="},
        {15, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd="},
        {17, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb"},
        {18, "good", "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {7, "chain11", "fmt0 proc sd? sd+ si? si+ cc-10"},
        {5, "bad-link", "fmt0 proc sd? sd+ si? si+ link!"},
        {24, "additional", "fmt0 add"},
    };
    for (const auto& row : rows) {
        RecordingCallbacks callbacks;
        Verifier v;
        ASSERT_EQ(Create({"root"}, callbacks, v), 0);
        // Creation reports to the same record, so its marks are dropped first. The failing entry
        // is set only now, after Create, so that the failure falls into the verification.
        callbacks.Clear();
        callbacks.fail_entry = row.entry;
        MemoryObject object{tvs_test::Fixture(std::string("cms/") + row.fixture + ".bin")};
        const Bytes additional = tvs_test::Fixture("additional.txt");
        // Entry 24 belongs to the operation with additional content, so its row goes through that
        // call; the other rows take the plain one.
        const TvsResult rc = row.entry == 24 ? TvsVerifyObjectByCallbackWithAdditionalContent_Ex(
                                                   v.verifier, MemoryObject::Read, &object, additional.data(),
                                                   static_cast<std::uint32_t>(additional.size()), nullptr, 0,
                                                   callbacks.Callbacks())
                                             : Verify(v.verifier, row.fixture, callbacks);
        // The callback's own value comes back unchanged, whichever callback gave it.
        EXPECT_EQ(rc, -100) << row.entry;
        // Any callback made after the failing one would lengthen the trace. The equality therefore
        // shows that the flow stops at once, without a closing fin mark for the rows that fail
        // earlier.
        EXPECT_EQ(callbacks.Seen(), row.seen) << row.entry;
    }
    // OnVerifierCreated refuses the verifier.
    RecordingCallbacks callbacks;
    // Set before Create this time, so that creation itself meets the failure.
    callbacks.fail_entry = 0;
    Verifier v;
    EXPECT_EQ(Create({"root"}, callbacks, v), -100);
    // The refused verifier is not handed out, which also leaves the destructor of `v` nothing to
    // free.
    EXPECT_EQ(v.verifier, nullptr);
}

// Fails without writing the buffer or the read count, so the caller has to look at the result
// before it uses either.
TvsResult FailingRead(void*, std::uint64_t, std::uint8_t*, std::uint32_t, std::uint32_t*) {
    return tvsErrCallbackRead;
}

TEST(TvsVerifier, PassesOnTheReadCallbacksFailure) {
    tvs_test::LibraryScope library;
    RecordingCallbacks callbacks;
    Verifier v;
    ASSERT_EQ(Create({"root"}, callbacks, v), 0);
    EXPECT_EQ(
        TvsVerifyObjectByCallback_Ex(v.verifier, nullptr, 0, callbacks.Callbacks(), FailingRead, nullptr),
        tvsErrCallbackRead);
    EXPECT_EQ(TvsLoadSignaturesCatalogByCallback(v.verifier, FailingRead, nullptr, callbacks.Callbacks()),
              tvsErrCallbackRead);
}

TEST(TvsVerifier, KeepsOnlyTrustedCatalogsAndItsOwnOnes) {
    tvs_test::LibraryScope library;
    RecordingCallbacks callbacks;
    Verifier source, before, after;
    ASSERT_EQ(Create({"root"}, callbacks, source), 0);
    // Cloned before any catalog is loaded, to show later that catalogs loaded into the source do
    // not reach an earlier copy.
    ASSERT_EQ(TvsCloneVerifier(source.verifier, &before.verifier), 0);

    callbacks.Clear();
    EXPECT_EQ(Load(source.verifier, "untrusted", callbacks), tvsErrUntrusted);
    EXPECT_EQ(callbacks.Seen(), "sd+ si+ cc+3 cv si= sd= fin0");
    // A second record keeps the trace of this verification apart from the trace of the catalog
    // load.
    RecordingCallbacks check;
    EXPECT_EQ(Verify(source.verifier, "catalog-only", check), tvsErrUntrusted);
    EXPECT_EQ(check.Seen(), "fmt0 proc fin0"); // no catalog was kept

    callbacks.Clear();
    EXPECT_EQ(Load(source.verifier, "good", callbacks), tvsOk);
    // Every signer info of a catalog is examined; each hash set is reported.
    EXPECT_EQ(callbacks.Seen(), "sd+ si+ cc+3 cv tc+2 tv si= sd= fin1 set set");
    // Cloned after the load, so this copy starts with the trusted catalog.
    ASSERT_EQ(TvsCloneVerifier(source.verifier, &after.verifier), 0);
    EXPECT_EQ(TvsFreeVerifier(source.verifier), 0);
    // Already freed above; without the null the destructor would free it again.
    source.verifier = nullptr;

    RecordingCallbacks seen_before, seen_after;
    EXPECT_EQ(Verify(before.verifier, "catalog-only", seen_before), tvsErrUntrusted);
    EXPECT_EQ(Verify(after.verifier, "catalog-only", seen_after), tvsOk); // a copy outlives its source
    const TvsVerificationResult r = seen_after.Result();
    EXPECT_EQ(r.flags, Signed | Trusted | Catalog | CounterSignatureUsed | RevocationCheckSkipped);
    // The signature lies in the catalog and not in the object, so all the object's bytes count as
    // checked content and the embedded container is empty.
    EXPECT_EQ(r.checked_content_size, tvs_test::Fixture("cms/catalog-only.bin").size());
    EXPECT_EQ(r.embedded_container_size, 0u);

    // Anything but a catalog.
    MemoryObject garbage{tvs_test::Text("no catalog")};
    EXPECT_EQ(TvsLoadSignaturesCatalogByCallback(after.verifier, MemoryObject::Read, &garbage,
                                                 callbacks.Callbacks()),
              tvsErrInvalidFormat);
    // An object of no bytes gives the out-of-memory result instead of a format error, as the row
    // of size 0 does in the read test below.
    MemoryObject empty{};
    EXPECT_EQ(
        TvsLoadSignaturesCatalogByCallback(after.verifier, MemoryObject::Read, &empty, callbacks.Callbacks()),
        tvsErrBadAlloc);
    // A properly signed object is still no catalog and is refused for its format.
    MemoryObject object{tvs_test::Fixture("cms/good.bin")};
    EXPECT_EQ(TvsLoadSignaturesCatalogByCallback(after.verifier, MemoryObject::Read, &object,
                                                 callbacks.Callbacks()),
              tvsErrInvalidFormat);
    callbacks.Clear();
    // A failing callback stops a catalog load with its own value too, just as it stops a
    // verification.
    callbacks.fail_entry = 25;
    EXPECT_EQ(Load(after.verifier, "good", callbacks), -100);
}

// A read callback over a pattern of `size` bytes that gives at most `piece` bytes a read.
struct Pattern {
    std::uint64_t size;
    std::uint32_t piece;
    std::uint32_t reads = 0;
    // Gives the smallest of what is left, what was asked for and `piece`. At the end it succeeds
    // with a count of 0, which is how the reader learns that nothing more follows.
    static TvsResult Read(void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t n,
                          std::uint32_t* read) {
        auto* p = static_cast<Pattern*>(context);
        ++p->reads;
        // The comparison comes first because the sizes are unsigned: an offset past the end would
        // otherwise wrap to a huge remainder.
        const std::uint64_t left = offset < p->size ? p->size - offset : 0;
        *read = static_cast<std::uint32_t>(std::min<std::uint64_t>({left, n, p->piece}));
        // Each byte is the low eight bits of its offset, so the expected content can be computed
        // from the position alone.
        for (std::uint32_t i = 0; i < *read; ++i)
            buffer[i] = static_cast<std::uint8_t>(offset + i);
        return tvsOk;
    }
};

TEST(TvsVerifier, ReadsACatalogWholeUpToItsLimit) {
    // The limit is inclusive: 65536 bytes pass under a limit of 65536 and need one more read to
    // see the end. With 65537 bytes the second read brings one byte too many, and the reading
    // stops there without asking for the end.
    const struct {
        std::uint64_t size;
        std::uint32_t piece;
        std::uint64_t limit;
        TvsResult result;
        std::uint32_t reads;
    } rows[] = {
        {300000, 65536, 300000, tvsOk, 6}, // 4 whole reads, 1 short, 1 empty
        {300000, 65536, 299999, tvsErrInvalidSize, 5},
        {300000, 1000, 1000000, tvsOk, 301}, // short reads
        {65536, 65536, 65536, tvsOk, 2},
        {65537, 65536, 65536, tvsErrInvalidSize, 2},
        {0, 65536, 100, tvsErrBadAlloc, 1},
    };
    for (const auto& row : rows) {
        Pattern pattern{row.size, row.piece};
        std::uint8_t* bytes = nullptr;
        std::uint32_t length = 0;
        EXPECT_EQ(TvsReadWhole(Pattern::Read, &pattern, row.limit, &bytes, &length), row.result) << row.size;
        EXPECT_EQ(pattern.reads, row.reads) << row.size;
        if (row.result == tvsOk) {
            // Has to stop the test on a mismatch, since the loop below indexes up to the row's
            // size.
            ASSERT_EQ(length, row.size);
            // 4099 is 16 * 256 + 3, so the expected values run 0, 3, 6 and so on, and the samples
            // do not all fall on the same byte value.
            for (std::uint64_t i = 0; i < row.size; i += 4099)
                ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(i));
        }
        // The buffer belongs to the caller and goes back through free. The pointer starts as null,
        // for which free does nothing.
        std::free(bytes);
    }
    // The operation's own limit is the 32-bit length's.
    EXPECT_EQ(tvsCatalogSizeLimit, 0xFFFFFFFFull);
}

} // namespace
