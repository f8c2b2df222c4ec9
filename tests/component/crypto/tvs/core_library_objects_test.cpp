/*
 * Checks the thin layer over the core TVS library: objects that raise and lower its initialization
 * count, and functions that create or clone hashers and verifiers and turn failed results into
 * exceptions. Failures are checked twice, by the code in the thrown exception and by the line the
 * recording tracer kept. The initialization count is shared by all tests in the process, so a test
 * that sets it by hand must put it back before it ends. A counting revocation checker shows
 * whether every reference handed over is returned, on success and on failure.
 */
#include "common_objects/core_library_hasher.h"
#include "common_objects/core_library_object_base.h"
#include "common_objects/core_library_verifier.h"

#include "counting_checker.h"
#include "recording_tracer.h"
#include "service/signature_verifier_impl.h"
#include "tvs/tvs_library.h"
#include "tvs_test_support.h"

namespace {

using namespace crypto::tvs::common_objects;
using tvs_test::Bytes;
using tvs_test::CountingChecker;
using tvs_test::RecordingTracer;

// The text after the last tab is the message. Without a tab, rfind gives npos, npos + 1 wraps to
// 0, and the whole line is returned.
std::string Event(const std::string& line) {
    return line.substr(line.rfind('\t') + 1);
}

// The code an action throws as oru::ResultCodeException (0 when it throws nothing).
template <class F>
oru::ResultCode Thrown(F action) {
    // Exceptions of other types are not caught and fail the test.
    try {
        action();
    } catch (const oru::ResultCodeException& e) {
        return e.Code();
    }
    return 0;
}

TEST(CoreLibraryObjects, TheCountRisesWithAnObjectAndNeverGoesBelowZero) {
    RecordingTracer tracer;
    // Fatal, because the counts below assume a start from zero; a test that left an object or a
    // changed count behind would show up here.
    ASSERT_EQ(TvsLibraryInitializationCount(), 0);
    {
        CoreLibraryObjectBase object(&tracer);
        EXPECT_EQ(TvsLibraryInitializationCount(), 1);
    }
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
    // One call too many at zero has no effect, so the next object would again bring the count to
    // 1.
    TvsUninitializeLibrary();
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
    EXPECT_TRUE(tracer.lines.empty());
}

TEST(CoreLibraryObjects, OneMoreObjectAtTheLimitAndNoneAboveIt) {
    RecordingTracer tracer;
    // The limit is tested before the count is raised: at 1000000000 one more object is accepted,
    // which gives 1000000001, and at that value the next is refused.
    TvsSetLibraryInitializationCount(1000000000);
    {
        CoreLibraryObjectBase at_limit(&tracer);
        EXPECT_EQ(TvsLibraryInitializationCount(), 1000000001);
        EXPECT_EQ(Thrown([&] { CoreLibraryObjectBase above(&tracer); }), oru::ResultCode(0x8000006a));
        // No destructor runs for an object whose constructor threw, so the refused attempt must
        // leave the count as it was.
        EXPECT_EQ(TvsLibraryInitializationCount(), 1000000001);
    }
    // The destroyed object took the count back only to 1000000000. It is reset before the fatal
    // assertion below, which could otherwise leave the test with the count still high.
    TvsSetLibraryInitializationCount(0);
    ASSERT_EQ(tracer.lines.size(), 1u);
    EXPECT_EQ(tracer.levels[0], 300u);
    EXPECT_EQ(Event(tracer.lines[0]), "TvsInitializeLibrary() failed;; TvsResult=tvsErrInvalidState (-2)");
    EXPECT_NE(
        tracer.lines[0].find("component/crypto/tvs/source/common_objects/core_library_object_base.cpp("),
        std::string::npos);
    EXPECT_NE(
        tracer.lines[0].find("\tcrypto::tvs::common_objects::CoreLibraryObjectBase::CoreLibraryObjectBase("),
        std::string::npos);
}

TEST(CoreLibraryObjects, CoreHashersAreCreatedOrTheFailureIsThrown) {
    tvs_test::LibraryScope library;
    RecordingTracer tracer;
    TvsHasher* hasher = CreateCoreHasher(&tracer, tvsGost3411_2012_512);
    ASSERT_NE(hasher, nullptr);
    EXPECT_EQ(TvsGetHasherDigestLength(hasher), 64u);
    TvsFreeHasher(hasher);
    // Creation writes one line and freeing the hasher writes none.
    ASSERT_EQ(tracer.lines.size(), 1u);
    // The address differs from run to run, so only the beginning is compared: rfind with position
    // 0 finds the text only at the start of the line.
    EXPECT_EQ(Event(tracer.lines[0]).rfind("TvsCreateHasher(alg=tvsGost3411_2012_512) returns 0x", 0), 0u);
    EXPECT_NE(tracer.lines[0].find("\tcrypto::tvs::common_objects::{anonymous}::CreateCoreHasher("),
              std::string::npos);
    EXPECT_NE(tracer.lines[0].find("component/crypto/tvs/source/common_objects/core_library_hasher.h("),
              std::string::npos);

    // An unknown algorithm is traced by number in decimal and hexadecimal, where a known one is
    // traced by name.
    EXPECT_EQ(Thrown([&] { CreateCoreHasher(&tracer, 3); }), oru::codes::invalid_argument);
    EXPECT_EQ(Event(tracer.lines.back()),
              "TvsCreateHasher(alg=Unknown TVS hash algorithm id: 3 (0x00000003)) "
              "failed; TvsResult=tvsErrInvalidArgument (-3)");
    EXPECT_EQ(tracer.levels.back(), 300u);
}

TEST(CoreLibraryObjects, TheCheckerReferenceIsGivenBackOnEveryPath) {
    tvs_test::LibraryScope library;
    RecordingTracer tracer;
    CountingChecker checker;
    const Bytes root = tvs_test::Fixture("certs/root-cp-a.der");
    const Bytes leaf = tvs_test::Fixture("certs/leaf.der");
    const TvsSlice good = tvs_test::Slice(root);
    const TvsSlice refused = tvs_test::Slice(leaf);

    // Reference() raises the count from 1 to 2 and hands that reference over, so the test must not
    // return it itself.
    TvsVerifier* verifier =
        CreateCoreVerifier(&tracer, &good, 1, RevocationCheckerRef::Attach(checker.Reference()));
    EXPECT_EQ(checker.references, 2); // ours and the verifier's
    EXPECT_EQ(Event(tracer.lines.front()), "Number of trusted roots: 1");
    EXPECT_EQ(Event(tracer.lines.back()).rfind("TvsCreateVerifier_Ex() returns 0x", 0), 0u);
    TvsVerifier* clone = CloneCoreVerifier(&tracer, verifier);
    EXPECT_EQ(Event(tracer.lines.back()).rfind("TvsCloneVerifier() returns 0x", 0), 0u);
    // The original goes first, so the clone has to live without it. Only after both are freed is
    // the test's own reference the last one.
    TvsFreeVerifier(verifier);
    TvsFreeVerifier(clone);
    EXPECT_EQ(checker.references, 1);

    tracer.lines.clear();
    // The reference has already been handed over when creation fails, so the failing call has to
    // return it; otherwise the count would stay at 2.
    EXPECT_EQ(Thrown([&] {
                  CreateCoreVerifier(&tracer, &refused, 1, RevocationCheckerRef::Attach(checker.Reference()));
              }),
              oru::codes::unspecified_error);
    EXPECT_EQ(checker.references, 1);
    ASSERT_GE(tracer.lines.size(), 3u);
    // The line before the last names the certificate by its index, and the last one gives the
    // result of the whole call.
    EXPECT_EQ(Event(tracer.lines[tracer.lines.size() - 2]).rfind("Failed to parse certificate #0 size=", 0),
              0u);
    EXPECT_EQ(Event(tracer.lines.back()), "TvsCreateVerifier_Ex() failed; TvsResult=tvsErrInvalidValue (-6)");

    EXPECT_EQ(Thrown([&] {
                  CreateCoreVerifier(&tracer, &good, 0, RevocationCheckerRef::Attach(checker.Reference()));
              }),
              oru::codes::invalid_argument);
    EXPECT_EQ(checker.references, 1);
    EXPECT_EQ(Thrown([&] { CloneCoreVerifier(&tracer, nullptr); }), oru::codes::invalid_argument);
    EXPECT_EQ(Event(tracer.lines.back()), "TvsCloneVerifier() failed; TvsResult=tvsErrInvalidArgument (-3)");

    // A constructor that throws before the core verifier is made gives the reference back too.
    const std::int32_t count = TvsLibraryInitializationCount();
    // One above the accepted limit, so that the constructor is refused for the count although its
    // arguments are good.
    TvsSetLibraryInitializationCount(1000000001);
    EXPECT_EQ(Thrown([&] {
                  crypto::tvs::service::TvsSignatureVerifierObject::New(
                      nullptr, &tracer, &good, 1u, RevocationCheckerRef::Attach(checker.Reference()));
              }),
              oru::ResultCode(0x8000006a));
    TvsSetLibraryInitializationCount(count);
    EXPECT_EQ(checker.references, 1);
}

} // namespace
