/*
 * Checks that the tracing result handler answers as the plain status collector does, and that it
 * writes the expected trace lines. Callbacks are reached through the C-style table with the
 * handler's own record as first argument, the way a verifier would call them. CallAll drives the
 * whole table in a fixed order, so two runs can be compared answer by answer; the other tests call
 * single entries and read the lines back from a RecordingTracer. Order matters within a test,
 * since the collector keeps state between callbacks until Reset.
 */
#include "common_objects/result_handler_impl.h"

#include "recording_tracer.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_list.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_verifier.h"
#include "tvs_test_support.h"

#include <cstring>
#include <functional>

namespace {

using crypto::tvs::common_objects::VerificationResultHandlerImpl;
using tvs_test::Bytes;
using tvs_test::RecordingTracer;

// The flags of a check that succeeded; reporting them for a signer or signed data is what turns
// the matching question's answer to no.
constexpr std::uint32_t T = VerificationResultFlags::Signed | VerificationResultFlags::Trusted;

// Keeps what follows the last tab, dropping the source position and function name in front.
// Without a tab rfind gives npos, npos + 1 wraps to 0, and the whole line comes back. An event
// text that itself held a tab would be cut.
std::string Event(const std::string& line) {
    return line.substr(line.rfind('\t') + 1);
}

// A parsed fixture certificate that lives as long as the test.
struct Certificate {
    // The DER bytes are declared before the record, so they are loaded by the time the body parses
    // them.
    explicit Certificate(const std::string& file)
        : der(tvs_test::Fixture("certs/" + file)) {
        AsndCertificateRecordInit(&record);
        EXPECT_EQ(
            AsndParseAndValidateCertificate(&record, der.data(), static_cast<std::uint32_t>(der.size())), 0);
    }
    // The destructor body runs before the members are destroyed, so the record is released while
    // its DER bytes still exist.
    ~Certificate() { AsndCertificateRecordFree(&record); }
    Bytes der;
    TvsCertificateRecord record;
};

// Every callback in table order with the same arguments, on a record; the answers in order.
std::vector<TvsResult> CallAll(TvsResultCallbacks* record, const TvsCertificateRecord* certificate) {
    // A null record has no table to offer, so the functions are taken from a temporary handler and
    // then called with a null first argument.
    const TvsResultCallbackTable& t =
        *(record ? record->table : VerificationResultHandlerImpl(nullptr).Callbacks()->table);
    static const std::uint8_t digest[32] = {1, 2, 3};
    static const std::uint8_t purpose[] = {0x2A, 0x03};
    TvsCatalogEntry entry{};
    entry.chain_flags = T;
    TvsSignerInfo signer{};
    TvsSignedData signed_data{};
    TvsCatalogHashSet hash_set{tvsGost3411_2012_256, nullptr, 3};
    TvsList* chain = nullptr;
    TvsListCreate(&chain, nullptr);
    // The list stores non-const pointers, hence the cast. It holds one certificate, owned by the
    // caller.
    TvsListAppend(chain, const_cast<TvsCertificateRecord*>(certificate));
    TvsRevocationDb database{};
    std::vector<TvsResult> out;
    out.push_back(t.OnVerifierCreated(record, nullptr, 0, nullptr));
    out.push_back(t.OnRevocationCheckerCreated(record, nullptr, 0));
    out.push_back(t.OnContentProcessed(record, 10, 20, 30, 1, 32, digest, digest, purpose, 2));
    out.push_back(t.OnHashFound(record, &entry, T));
    out.push_back(t.OnSignerInfoStarted(record, &signer));
    out.push_back(t.OnCertificateSignCheckFailure(record, certificate, certificate));
    out.push_back(t.OnContentChainComplete(record, chain));
    out.push_back(t.OnContentChainIncomplete(record, chain));
    out.push_back(t.OnTimestampChainComplete(record, chain));
    out.push_back(t.OnTimestampChainIncomplete(record, chain));
    out.push_back(t.OnValidatedContentChain(record, chain, T));
    out.push_back(t.OnValidatedTimestampChain(record, chain, 0));
    out.push_back(t.OnSignedDataStarted(record, &signed_data));
    // Asked once before and once after a signer has been reported as trusted, so that both the
    // initial answer and the changed one are compared. These are entries 13 and 15 of the answers.
    out.push_back(t.IsNextSignerInfoRequired(record));
    out.push_back(t.OnSignerInfoChecked(record, &signer, 0, T, T, T));
    out.push_back(t.IsNextSignerInfoRequired(record));
    out.push_back(t.OnSignedDataChecked(record, &signed_data, T));
    out.push_back(t.IsNextSignedDataRequired(record));
    out.push_back(t.OnEmbeddedSignatureChecked(record, T | VerificationResultFlags::Embedded));
    out.push_back(t.OnFinalResult(record, 1));
    out.push_back(t.OnRevocationDbLoad(record, &database));
    out.push_back(t.OnFileFormat(record, 2));
    // Returns nothing, so it adds no answer and does not shift the positions of those after it.
    t.OnRdbLoadFailed(record, "m", nullptr, 0, 4, -3);
    out.push_back(t.OnCertificateParsingFailed(record, 1, digest, 3));
    out.push_back(t.OnAdditionalContent(record, digest, 3, 1, 32, digest, digest));
    out.push_back(t.OnHashContainer(record, &hash_set));
    // One more callback follows the reset to show that the record is still usable. The status a
    // caller compares afterwards is the one left by these two calls; the earlier states show only
    // through the answers.
    t.Reset(record);
    out.push_back(t.OnFileFormat(record, 1));
    TvsListFree(chain);
    return out;
}

TEST(ResultHandler, ForwardsEveryCallbackUnchangedWhenNothingIsTraced) {
    tvs_test::LibraryScope library;
    Certificate root("root-cp-a.der");
    RecordingTracer silent;
    // Levels above the threshold are refused, so at 0 the handler's lines at 300 and 700 are never
    // begun.
    silent.threshold = 0;
    VerificationResultHandlerImpl handler(&silent);
    TvsVerificationStatus collector;
    TvsVerificationStatusInit(&collector);
    EXPECT_EQ(CallAll(handler.Callbacks(), &root.record), CallAll(&collector.callbacks, &root.record));
    // The leading callbacks part holds the table pointer rather than collected results, so the
    // comparison starts behind it. It relies on that part being the first member of the status.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&handler.Status()) + sizeof(TvsResultCallbacks),
                          reinterpret_cast<const char*>(&collector) + sizeof(TvsResultCallbacks),
                          sizeof(collector) - sizeof(TvsResultCallbacks)),
              0);
    EXPECT_TRUE(silent.lines.empty());

    // Traced, the answers are the same.
    RecordingTracer tracer;
    VerificationResultHandlerImpl traced(&tracer);
    // The collector still carries the state of the first run, so it is set up again to match the
    // fresh handler.
    TvsVerificationStatusInit(&collector);
    EXPECT_EQ(CallAll(traced.Callbacks(), &root.record), CallAll(&collector.callbacks, &root.record));
    // CallAll makes 28 calls and some of them write several lines, for example two for processed
    // content, so this is a loose lower bound and not an exact count.
    EXPECT_GT(tracer.lines.size(), 26u);
}

TEST(ResultHandler, ANullHandlerGivesInvalidArgumentExceptForTheQuestions) {
    Certificate root("root-cp-a.der");
    const std::vector<TvsResult> answers = CallAll(nullptr, &root.record);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // For these entries 0 is the answer no, not success: with no handler to ask, the verifier
        // is told not to go on. Inserting a callback into CallAll before them moves these
        // positions.
        const bool question = i == 13 || i == 15 || i == 17; // the two questions (13 asked twice)
        EXPECT_EQ(answers[i], question ? 0 : tvsErrInvalidArgument) << i;
    }
}

TEST(ResultHandler, NullArgumentsStopBeforeTheCollector) {
    RecordingTracer tracer;
    VerificationResultHandlerImpl handler(&tracer);
    const TvsResultCallbackTable& t = *handler.Callbacks()->table;
    Certificate root("root-cp-a.der");
    EXPECT_EQ(t.OnCertificateSignCheckFailure(handler.Callbacks(), nullptr, &root.record),
              tvsErrInvalidArgument);
    EXPECT_EQ(t.OnCertificateSignCheckFailure(handler.Callbacks(), &root.record, nullptr),
              tvsErrInvalidArgument);
    EXPECT_EQ(t.OnHashContainer(handler.Callbacks(), nullptr), tvsErrInvalidArgument);
    // The refusal comes before any tracing too, so a rejected call leaves no half-written line.
    EXPECT_TRUE(tracer.lines.empty());
}

TEST(ResultHandler, LinesOfTheCasesThatMatter) {
    RecordingTracer tracer;
    VerificationResultHandlerImpl handler(&tracer);
    TvsResultCallbacks* self = handler.Callbacks();
    const TvsResultCallbackTable& t = *self->table;
    auto last = [&] { return Event(tracer.lines.back()); };

    EXPECT_EQ(t.OnFinalResult(self, 0), 0);
    EXPECT_EQ(last(), "finalResult=untrusted");
    EXPECT_EQ(tracer.levels.back(), 700u);
    EXPECT_NE(tracer.lines.back().find(
                  "\tcrypto::tvs::common_objects::VerificationResultHandlerImpl::OnFinalResult("),
              std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The position's line number, after the bracket, is left out so that edits to the handler do
    // not break it.
    EXPECT_EQ(tracer.lines.back().rfind(
                  "tvs\tcomponent/crypto/tvs/source/common_objects/result_handler_impl.cpp(", 0),
              0u);

    // The container has no database index of its own, and its marker prints as the unsigned
    // 4294967295. With no identifier the serial number part is left out; in the next call the
    // message is null and that part is dropped instead. Both failures are traced at level 300, not
    // 700.
    t.OnRdbLoadFailed(self, "Container refused", nullptr, 0, tvsRdbContainerIndex, tvsErrInvalidFormat);
    EXPECT_EQ(last(), "Container refused Database Index=4294967295, Operation Result=tvsErrInvalidFormat.");
    EXPECT_EQ(tracer.levels.back(), 300u);
    const std::uint8_t id[] = {0x10, 0xab};
    t.OnRdbLoadFailed(self, nullptr, id, 2, 1, tvsErrRdbAbsent);
    EXPECT_EQ(last(), "Root Serial Number=10ab, Database Index=1, Operation Result=tvsErrRdbAbsent.");

    TvsRevocationDb other{};
    // This magic makes the database info call fail. The callback still returns 0, so the failure
    // is only traced: the result -3 appears as fffffffd in unsigned hex.
    other.magic = 0x12345678;
    EXPECT_EQ(t.OnRevocationDbLoad(self, &other), 0);
    EXPECT_EQ(last(), "TvsRevocationGetDbInfo() failed: fffffffd");
    EXPECT_EQ(tracer.levels.back(), 300u);

    EXPECT_EQ(t.OnFileFormat(self, 1), 0);
    EXPECT_EQ(last(), "fileFormat=PortableExecutable32");
    const std::uint8_t der[] = {0x30, 0x01, 0xff};
    EXPECT_EQ(t.OnCertificateParsingFailed(self, 2, der, 3), 0);
    EXPECT_EQ(last(), "Failed to parse certificate #2 size=3, Data=3001ff.");
    EXPECT_EQ(tracer.levels.back(), 300u);
    TvsCatalogHashSet set{tvsGost3411_2012_512, nullptr, 7};
    EXPECT_EQ(t.OnHashContainer(self, &set), 0);
    EXPECT_EQ(last(), "digestAlgorithm=tvsGost3411_2012_512, hashItemsSize=7");
    // A null chain is accepted here because the line needs only the flags; the signer below may be
    // null for the same reason.
    EXPECT_EQ(t.OnValidatedContentChain(self, nullptr, 0x40001), 0);
    EXPECT_EQ(last(), "Content chain validated with flags=Signed|InvalidPurpose");
    // The three flag arguments take different values so that a swap between content, timestamp and
    // signer flags would show in the text.
    EXPECT_EQ(t.OnSignerInfoChecked(self, nullptr, 116444736000000000ull, 0, 0x3, 0x80000), 0);
    EXPECT_EQ(last(), "signingTime=1970-01-01T00:00:00, contentFlags=None, timestampFlags=Signed|Trusted, "
                      "signerInfoFlags=0x80000");

    const std::uint8_t digest[2] = {0xab, 0x01};
    const std::uint8_t purpose[] = {0x2A, 0x03};
    const std::size_t before = tracer.lines.size();
    EXPECT_EQ(t.OnContentProcessed(self, 5, 6, 11, 1, 2, digest, digest, purpose, 2), 0);
    // Processed content gives two lines, sizes and purpose first, then the digests. The assertion
    // stops the test before the indexes below could run past the end.
    ASSERT_EQ(tracer.lines.size(), before + 2);
    EXPECT_EQ(Event(tracer.lines[before]),
              "checkedContentSize=5, signatureContainerSize=6, entireContentSize=11, purpose='1.2.3'");
    EXPECT_EQ(Event(tracer.lines[before + 1]), "digest=tvsGost3411_2012_256, digestSize=2, "
                                               "checkedContentDigest='ab01', entireContentDigest='ab01'");
    // Also writes two lines, the content and then its digests, so the first of them is second from
    // the end.
    EXPECT_EQ(t.OnAdditionalContent(self, digest, 2, 1, 2, digest, digest), 0);
    EXPECT_EQ(Event(tracer.lines[tracer.lines.size() - 2]), "AdditionalContent=[size: 2, data: ab01]");
    EXPECT_EQ(last(), "digest=tvsGost3411_2012_256, digestSize=2, originalCheckedContentDigest=ab01, "
                      "originalEntireContentDigest=ab01.");
}

TEST(ResultHandler, QuestionsTraceTheCollectorsAnswer) {
    RecordingTracer tracer;
    VerificationResultHandlerImpl handler(&tracer);
    TvsResultCallbacks* self = handler.Callbacks();
    const TvsResultCallbackTable& t = *self->table;
    // A fresh handler wants more signers. Once one has been reported with Signed and Trusted
    // throughout, the answer becomes 0, and signed data follows the same pattern one level up.
    EXPECT_EQ(t.IsNextSignerInfoRequired(self), 1);
    EXPECT_EQ(Event(tracer.lines.back()), "Is next signer info required: Yes");
    EXPECT_EQ(t.OnSignerInfoChecked(self, nullptr, 0, T, T, T), 0);
    EXPECT_EQ(t.IsNextSignerInfoRequired(self), 0);
    EXPECT_EQ(Event(tracer.lines.back()),
              "Is next signer info required: No (stopping SignedData verification)");
    EXPECT_EQ(t.OnSignedDataChecked(self, nullptr, T), 0);
    EXPECT_EQ(t.IsNextSignedDataRequired(self), 0);
    EXPECT_EQ(Event(tracer.lines.back()), "Is next signed data required: No (stopping payload verification)");
    t.Reset(self);
    EXPECT_EQ(Event(tracer.lines.back()), "");
    // Reset has cleared the remembered success, so a handler can be reused for another payload.
    EXPECT_EQ(t.IsNextSignedDataRequired(self), 1);
    EXPECT_EQ(Event(tracer.lines.back()), "Is next signed data required: Yes");
}

TEST(ResultHandler, ChainsRootsAndAnchors) {
    tvs_test::LibraryScope library;
    Certificate root("root-cp-a.der");
    Certificate leaf("leaf.der");
    RecordingTracer tracer;
    VerificationResultHandlerImpl handler(&tracer);
    TvsResultCallbacks* self = handler.Callbacks();
    const TvsResultCallbackTable& t = *self->table;
    TvsList* chain = nullptr;
    ASSERT_EQ(TvsListCreate(&chain, nullptr), 0);
    TvsListAppend(chain, &leaf.record);
    TvsListAppend(chain, &root.record);
    // The four chain callbacks share one signature and differ only in the label they trace, so one
    // loop covers them.
    const std::pair<TvsResult (*)(TvsResultCallbacks*, const TvsList*), const char*> entries[] = {
        {t.OnContentChainComplete, "Complete content"},
        {t.OnContentChainIncomplete, "Incomplete content"},
        {t.OnTimestampChainComplete, "Complete timestamp"},
        {t.OnTimestampChainIncomplete, "Incomplete timestamp"},
    };
    for (const auto& [entry, label] : entries) {
        tracer.lines.clear();
        EXPECT_EQ(entry(self, chain), 0);
        // One heading and one line for each of the two certificates, numbered from 0 in the order
        // they were appended, leaf before root.
        ASSERT_EQ(tracer.lines.size(), 3u);
        EXPECT_EQ(Event(tracer.lines[0]), std::string(label) + " chain has 2 certificates:");
        EXPECT_NE(tracer.lines[0].find("VerificationResultHandlerImpl::LogCertificateChain("),
                  std::string::npos);
        EXPECT_EQ(Event(tracer.lines[1]).rfind("#0 Serial=30, ", 0), 0u);
        EXPECT_EQ(Event(tracer.lines[2]).rfind("#1 Serial=10, ", 0), 0u);
    }
    TvsListFree(chain);

    // Copies the record's fields, but whatever they point to stays with `root`, which alone frees
    // it.
    TvsCertificateEntry root_entry{root.der.data(), static_cast<std::uint32_t>(root.der.size()), root.record};
    // The first anchor has no certificate; it must be traced as a placeholder and still take
    // number 0, so the root after it is #1.
    TvsRevocationCheckerEntry anchors[] = {{nullptr, nullptr, 0}, {&root_entry, nullptr, 0}};
    tracer.lines.clear();
    EXPECT_EQ(t.OnRevocationCheckerCreated(self, anchors, 2), 0);
    ASSERT_EQ(tracer.lines.size(), 3u);
    EXPECT_EQ(Event(tracer.lines[0]), "Created New Revocation Checker, trustAnchorsCount=2");
    EXPECT_EQ(Event(tracer.lines[1]), "  Trusted Root #0 <nullptr>");
    EXPECT_EQ(Event(tracer.lines[2]).rfind("  Trusted Root #1 Serial=10, NotBefore=", 0), 0u);
    tracer.lines.clear();
    // The missing revocation checker is traced as 0x0 and does not stop the call; the single root
    // adds the second line.
    EXPECT_EQ(t.OnVerifierCreated(self, &root_entry, 1, nullptr), 0);
    ASSERT_EQ(tracer.lines.size(), 2u);
    EXPECT_EQ(Event(tracer.lines[0]),
              "Created New Verifier, RevocationCheckerObject=0x0, TrustedRootsCount=1");
    tracer.lines.clear();
    EXPECT_EQ(t.OnCertificateSignCheckFailure(self, &leaf.record, &root.record), 0);
    EXPECT_EQ(Event(tracer.lines[0]).rfind("child=Serial=30, ", 0), 0u);
    EXPECT_NE(Event(tracer.lines[0]).find(", parentCandidate=Serial=10, "), std::string::npos);
    root_entry.der = nullptr; // owned by `root`
}

} // namespace
