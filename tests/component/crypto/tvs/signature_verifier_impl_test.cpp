/*
 * Runs signature verifiers over CMS fixture files and checks their return codes, result flags,
 * trace text and reference counts. MakeVerifier builds the object under test, LoadCatalog feeds it
 * catalogs through its second interface, and the file to check arrives either as a plain file
 * stream or as a TestStream that logs and disturbs the calls. Trace lines gather in a
 * RecordingTracer for as long as it lives, so a test clears them before a call when it looks at
 * the first line or at the absence of one. Verifiers, clones and results are released by hand, and
 * the library count is back at zero only after that.
 */
#include "service/signature_verifier_impl.h"

#include "counting_checker.h"
#include "recording_tracer.h"
#include "rtl/file_io.h"
#include "service/utils.h"
#include "service/verification_result_impl.h"
#include "tvs/iio_name.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_result_codes.h"
#include "tvs_verdict_setup.h"
#include "tvs_verdict_table.h"

#include <string>
#include <vector>

namespace {

using crypto::tvs::common_objects::RevocationCheckerRef;
using crypto::tvs::service::TvsSignatureVerifierObject;
using tvs_test::Bytes;
using tvs_test::RecordingTracer;

// This is a failure code, but a finished check that returns it still hands out a result object.
// The other failures tested here leave the out place as it was.
constexpr oru::ResultCode untrusted = oru::ResultCode(0x80000106);

// Keeps the text after the last tab, which drops the leading columns of a trace line. Without a
// tab, rfind gives npos, npos + 1 wraps to 0 and the whole line is returned.
std::string Event(const std::string& line) {
    return line.substr(line.rfind('\t') + 1);
}

// Compares the whole event and not a part of it, so expected texts must carry the trailing space
// that some RETURN lines end with.
bool HasLine(const RecordingTracer& tracer, const std::string& event) {
    for (const std::string& line : tracer.lines)
        if (Event(line) == event)
            return true;
    return false;
}

// The caller owns the returned reference and must release it. A failed open is reported with its
// path but does not stop the test.
oru::IIO* OpenFile(const std::string& path) {
    // Each char becomes one UTF-16 unit without decoding, so paths have to be plain ASCII.
    const std::u16string wide(path.begin(), path.end());
    oru::IIO* io = nullptr;
    EXPECT_EQ(oru::CreateFileIO(wide.c_str(), 1, &io), 0) << path;
    return io;
}

// A stream over a file that records its calls, may name itself and may fail its reads.
class TestStream : public oru::IIO, public IIOName {
public:
    explicit TestStream(const std::string& path)
        : m_path(path)
        , m_file(OpenFile(path)) {}
    // Gives back the one reference that OpenFile returned. The wrapper's own count plays no part
    // in this.
    ~TestStream() {
        if (m_file)
            m_file->Release();
    }
    // The count is only recorded and reaching zero deletes nothing, because the tests keep these
    // streams on the stack. A caller that balances its references leaves the count where it found
    // it.
    std::int32_t AddRef() override { return ++references; }
    std::int32_t Release() override { return --references; }
    // Answers for the name interface alone, and only while named is set. With named false the
    // stream looks like one that has no name at all, which is a different case from a name that
    // can't be read.
    oru::ResultCode QueryInterface(oru::iid_t iid, void** out) override {
        if (iid != IIOName::IID || !named)
            return oru::codes::interface_not_supported;
        // The pointer handed out carries its own reference, which the receiver must release. The
        // cast matters because IIOName is the second base and may lie at another address than the
        // object itself.
        AddRef();
        *out = static_cast<IIOName*>(this);
        return 0;
    }
    oru::ResultCode Read(void* buffer, std::uint32_t count, std::uint32_t* read) override {
        // Logged before the failure check, so a read that is made to fail still shows up in calls.
        calls.push_back("read");
        if (read_failure)
            return read_failure;
        const oru::ResultCode rc = m_file->Read(buffer, count, read);
        // The count is looked at only after a successful read, and a count of 0 stays 0, so the
        // end of the file is still reported truthfully. With over_report 8, a read that delivers 4
        // bytes claims 12.
        if (!oru::Failed(rc) && *read)
            *read += over_report;
        return rc;
    }
    oru::ResultCode Write(const void*, std::uint32_t, std::uint32_t*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override {
        // An entry reads "seek 0 128", or "seek 0 128 position" when the caller also asks for the
        // new position. The tests parse this form.
        calls.push_back("seek " + std::to_string(origin) + " " + std::to_string(offset) +
                        (position ? " position" : ""));
        return m_file->Seek(origin, offset, position);
    }
    oru::ResultCode GetPosition(std::uint64_t* p) override { return m_file->GetPosition(p); }
    oru::ResultCode GetSize(std::uint64_t* s) override { return m_file->GetSize(s); }
    oru::ResultCode SetSize(std::uint64_t) override { return oru::codes::not_implemented; }
    oru::ResultCode Flush() override { return 0; }
    // Fails separately from QueryInterface, so a test can offer the interface and still refuse the
    // name.
    oru::ResultCode GetName(oru::wstring_t& name) override {
        if (!name_readable)
            return oru::codes::not_found;
        name = oru::wstring_t(std::u16string(m_path.begin(), m_path.end()).c_str());
        return 0;
    }

    // With the defaults the stream passes reads through unchanged and has no name. The next field
    // matters only once this one is true.
    bool named = false;
    bool name_readable = true;
    // Zero means that reads go to the file. Any other value is returned as it is, without touching
    // the buffer or the count.
    oru::ResultCode read_failure = 0;
    std::uint32_t over_report = 0; // added to the count of every read that gave bytes
    // Starts at one for the test's own hold, so 1 after a call means that the verifier kept no
    // reference.
    int references = 1;
    std::vector<std::string> calls;

private:
    std::string m_path;
    oru::IIO* m_file;
};

// A verifier over every generated root with the set-up's container.
ITvsSignatureVerifier* MakeVerifier(oru::ITracer* tracer, const std::string& container) {
    tvs_test::LibraryScope library; // for the checker; the verifier then keeps the library initialised
    tvs_test::RecordingCallbacks callbacks;
    TvsRevocationChecker* checker = nullptr;
    EXPECT_EQ(tvs_test::CreateChecker(container, callbacks, &checker), 0);
    std::vector<Bytes> roots;
    for (const std::string& name : tvs_test::RootNames())
        roots.push_back(tvs_test::Root(name));
    // The slices refer to the bytes held in roots, so roots must stay alive and unchanged until
    // New has returned. The checker goes in through Attach and is not released here.
    const std::vector<TvsSlice> slices = tvs_test::Slices(roots);
    return TvsSignatureVerifierObject::New(nullptr, tracer, slices.data(),
                                           static_cast<std::uint32_t>(slices.size()),
                                           RevocationCheckerRef::Attach(checker));
}

// Returns the loader's code without judging it, since some callers expect a failure. The stream
// and the loader interface are both released before the return, so the catalog must not depend on
// the caller keeping them.
oru::ResultCode LoadCatalog(ITvsSignatureVerifier* verifier, const std::string& name) {
    ITvsSignaturesCatalogLoader* loader = nullptr;
    EXPECT_EQ(verifier->QueryInterface(ITvsSignaturesCatalogLoader::IID, reinterpret_cast<void**>(&loader)),
              0);
    oru::IIO* stream = OpenFile(tvs_test::FixturePath("catalogs/" + name + ".cat"));
    const oru::ResultCode rc = loader->LoadExternalSignaturesCatalog(stream);
    stream->Release();
    loader->Release();
    return rc;
}

// Builds a half-open pair of pointers into b and copies nothing, so b must outlive the use of the
// range. An empty b gives two equal pointers.
TvsByteRange Range(const Bytes& b) {
    return {b.data(), b.data() + b.size()};
}

// All bits are set beforehand, so a getter that writes nothing can't be mistaken for one that
// reports 0, the value of an unsigned file.
std::uint32_t FlagsOf(ITvsVerificationResult* result) {
    std::uint32_t flags = 0xFFFFFFFF;
    EXPECT_EQ(result->VerificationResultFlags(&flags), 0);
    return flags;
}

TEST(SignatureVerifier, VerdictTableThroughFileStreams) {
    RecordingTracer tracer;
    tracer.threshold = 0;
    std::size_t count = 0;
    const tvs_test::VerdictRow* rows = tvs_test::VerdictRows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const tvs_test::VerdictRow& row = rows[i];
        // Adds the fixture and set-up names to any failure inside the loop, which would otherwise
        // not tell the row.
        SCOPED_TRACE(std::string(row.fixture) + " / " + row.setup);
        const tvs_test::VerdictSetup setup = tvs_test::Setup(row.setup);
        ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, setup.container);
        ITvsSignatureVerifier* checked = verifier;
        // The clone is taken first and the catalogs then go to the original, so such a row checks
        // that the clone does not see them.
        if (setup.clone_before_catalogs) {
            checked = nullptr;
            ASSERT_EQ(verifier->Clone(&checked), 0);
        }
        // The load codes are dropped here. Whether a catalog was accepted shows only in the
        // verdict of the row.
        for (const std::string& name : setup.catalogs)
            LoadCatalog(verifier, name);
        oru::IIO* stream = OpenFile(tvs_test::FixturePath("cms/" + std::string(row.fixture) + ".bin"));
        ITvsVerificationResult* result = nullptr;
        oru::ResultCode rc;
        // Ranges made from temporaries in the argument list stay valid during the call, because
        // temporaries live until the end of the full expression.
        if (setup.additional)
            rc = checked->VerifyObjectWithAdditionalContent(
                stream, Range(tvs_test::Fixture("additional.txt")), Range(setup.purpose), &result);
        else
            rc = checked->VerifyObject(stream, Range(setup.purpose), &result);
        stream->Release();
        // Only these two outcomes come with a result object. Any other row expects the translated
        // core code and an out pointer that is still null.
        if (row.result == tvsOk || row.result == tvsErrUntrusted) {
            EXPECT_EQ(rc, row.result == tvsOk ? 0 : untrusted);
            ASSERT_NE(result, nullptr);
            const std::uint32_t flags = FlagsOf(result);
            EXPECT_EQ(flags, row.flags);
            // Ties the return code to the flags in both directions: success requires the Trusted
            // bit, and the untrusted code requires its absence.
            EXPECT_EQ(rc == 0, (flags & VerificationResultFlags::Trusted) != 0);
            result->Release();
        } else {
            EXPECT_EQ(rc, TvsResultToOru(row.result));
            EXPECT_EQ(result, nullptr);
        }
        // A clone has its own reference to give back. Without a clone both names point to one
        // object, and a second Release would be one too many.
        if (checked != verifier)
            checked->Release();
        verifier->Release();
    }
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
}

TEST(SignatureVerifier, AnUnsignedFileIsUntrustedWithAResult) {
    RecordingTracer tracer;
    ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, "good");
    TestStream stream(tvs_test::FixturePath("cms/unsigned.bin"));
    std::uint64_t size = 0;
    stream.GetSize(&size);
    ITvsVerificationResult* result = nullptr;
    // Drops the lines written while the verifier was created, so that front() is the BEGIN line of
    // this call.
    tracer.lines.clear();
    EXPECT_EQ(verifier->VerifyObject(&stream, {nullptr, nullptr}, &result), untrusted);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FlagsOf(result), 0u);
    std::uint64_t checked = 0;
    EXPECT_EQ(result->CheckedContentSize(&checked), 0);
    EXPECT_EQ(checked, size);
    // Searching backwards from position 0 can match only at the start, so this form of rfind is a
    // test for a prefix.
    EXPECT_EQ(Event(tracer.lines.front()).rfind("BEGIN verifier=0x", 0), 0u);
    EXPECT_NE(tracer.lines.front().find("\tcrypto::tvs::service::TvsSignatureVerifierImpl::VerifyObject("),
              std::string::npos);
    // 13 is the length of the expected ending, so the comparison covers exactly the last 13
    // characters.
    EXPECT_EQ(Event(tracer.lines.front()).substr(Event(tracer.lines.front()).size() - 13), ", purpose=''.");
    // Builds the size in lowercase hex without padding, as the trace prints it; 300 would give
    // 12c.
    const std::string hex = [&] {
        char b[32];
        std::snprintf(b, sizeof(b), "%llx", static_cast<unsigned long long>(size));
        return std::string(b);
    }();
    EXPECT_EQ(Event(tracer.lines.back()),
              "END: 0x80000106 (Object is untrusted). verificationResult={CheckedContentSize=" +
                  std::to_string(size) + " (0x" + hex +
                  "), EmbeddedSignatureContainerSize=0 (0x0), "
                  "VerificationResultFlags=0x00000000 {Unsigned}}");
    // No name interface: no name line. Every read is preceded by a seek from the start.
    for (const std::string& line : tracer.lines)
        EXPECT_EQ(Event(line).find("File to be checked"), std::string::npos);
    ASSERT_FALSE(stream.calls.empty());
    // Walks the log in pairs of seek and read. The assertion on i + 1 stops the test before an odd
    // number of entries could lead past the end.
    for (std::size_t i = 0; i < stream.calls.size(); i += 2) {
        EXPECT_EQ(stream.calls[i].rfind("seek 0 ", 0), 0u) << stream.calls[i];
        EXPECT_EQ(stream.calls[i].find("position"), std::string::npos);
        ASSERT_LT(i + 1, stream.calls.size());
        EXPECT_EQ(stream.calls[i + 1], "read");
    }
    // Checked while the result is still alive, so it also shows that the result holds no reference
    // to the stream.
    EXPECT_EQ(stream.references, 1);
    result->Release();
    verifier->Release();
}

TEST(SignatureVerifier, TheOutPlaceIsWrittenOnlyForFinishedChecks) {
    RecordingTracer tracer;
    ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, "good");
    const std::string good = tvs_test::FixturePath("cms/good.bin");

    // A filled place is overwritten as it is, without releasing what it held.
    TestStream held(good);
    // The cast pointer serves only as a recognisable old value and must never be used as a result.
    // The count of held tells whether it was released.
    auto* place = reinterpret_cast<ITvsVerificationResult*>(static_cast<oru::IIO*>(&held));
    TestStream stream(good);
    EXPECT_EQ(verifier->VerifyObject(&stream, {nullptr, nullptr}, &place), 0);
    EXPECT_EQ(held.references, 1);
    // This has to stop the test, because the next lines call through place and it would still be a
    // stream.
    ASSERT_NE(place, reinterpret_cast<ITvsVerificationResult*>(static_cast<oru::IIO*>(&held)));
    EXPECT_EQ(FlagsOf(place) & VerificationResultFlags::Trusted, VerificationResultFlags::Trusted);
    place->Release();
    // Without a place the result is released.
    EXPECT_EQ(verifier->VerifyObject(&stream, {nullptr, nullptr}, nullptr), 0);

    ITvsVerificationResult* result = nullptr;
    tracer.lines.clear();
    // A missing stream is refused with a line that names no core call, unlike the bad range below,
    // whose error text comes from the core function.
    EXPECT_EQ(verifier->VerifyObject(nullptr, {nullptr, nullptr}, &result), oru::codes::invalid_argument);
    EXPECT_EQ(Event(tracer.lines.back()), "RETURN: 0x80000046 (Invalid argument). ");
    EXPECT_EQ(tracer.levels.back(), 300u);
    const std::uint8_t* null = nullptr;
    // A null start with a different end is invalid, while two null pointers are accepted as an
    // empty purpose.
    EXPECT_EQ(verifier->VerifyObject(&stream, {null, null + 3}, &result), oru::codes::invalid_argument);
    EXPECT_EQ(Event(tracer.lines.back()),
              "RETURN: 0x80000046 (Invalid argument). TvsVerifyObjectByCallback_Ex failed. "
              "TvsResult=tvsErrInvalidArgument");
    EXPECT_EQ(result, nullptr);

    // A read failing with "Access denied" reaches the core as tvsErrUnknown.
    TestStream failing(good);
    failing.read_failure = oru::ResultCode(0x80000045);
    tracer.lines.clear();
    tracer.levels.clear();
    const oru::ResultCode rc = verifier->VerifyObject(&failing, {nullptr, nullptr}, &result);
    EXPECT_EQ(rc, oru::ResultCode(0x8000004b)); // tvsErrUnknown's framework code
    EXPECT_TRUE(HasLine(tracer,
                        "RETURN: 0x8000004b (Unspecified error). TvsVerifyObjectByCallback_Ex failed. "
                        "TvsResult=tvsErrUnknown"));
    EXPECT_EQ(result, nullptr);
    // The stream's own code survives only in the trace. The second line shows the value -8 as an
    // unsigned 32-bit number, for which no text is known.
    EXPECT_TRUE(HasLine(tracer, "RETURN: 0x80000045 (Access denied). "));
    EXPECT_TRUE(HasLine(tracer, "RETURN: 0xfffffff8 (Unknown result code). "));
    // The flag collects matches over all lines, so one line from the reader is enough and its
    // place does not matter.
    bool read_line = false;
    for (const std::string& line : tracer.lines)
        read_line |= line.find("::{anonymous}::TvsCoreIoReader::Read(") != std::string::npos;
    EXPECT_TRUE(read_line);
    EXPECT_EQ(failing.references, 1);
    verifier->Release();
}

// A stream that reports more bytes than it was asked for fails its read in the adapter: the core gets
// the read failure (tvsErrUnknown), never the count.
TEST(SignatureVerifier, AStreamReportingMoreThanAskedFailsTheRead) {
    RecordingTracer tracer;
    ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, "good");
    TestStream stream(tvs_test::FixturePath("cms/good.bin"));
    // A read that fills its whole request of n bytes now claims n + 8, which is more than was
    // asked for.
    stream.over_report = 8;
    ITvsVerificationResult* result = nullptr;
    tracer.lines.clear();
    EXPECT_EQ(verifier->VerifyObject(&stream, {nullptr, nullptr}, &result), oru::ResultCode(0x8000004b));
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(HasLine(tracer, "RETURN: 0x80000071 (Invalid result). "));
    EXPECT_TRUE(HasLine(tracer,
                        "RETURN: 0x8000004b (Unspecified error). TvsVerifyObjectByCallback_Ex failed. "
                        "TvsResult=tvsErrUnknown"));
    // The two entries are one seek and one read, so the check ends at once and does not try again.
    EXPECT_EQ(stream.calls.size(), 2u) << "the first read fails";
    verifier->Release();
}

TEST(SignatureVerifier, NamedStreamsAndAdditionalContentLines) {
    RecordingTracer tracer;
    ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, "good");
    const std::string path = tvs_test::FixturePath("cms/additional.bin");
    TestStream stream(path);
    // From here on the stream answers for the name interface, and the trace is expected to show
    // the path it was opened with.
    stream.named = true;
    const Bytes extra = tvs_test::Fixture("additional.txt");
    ITvsVerificationResult* result = nullptr;
    EXPECT_EQ(verifier->VerifyObjectWithAdditionalContent(&stream, Range(extra), {nullptr, nullptr}, &result),
              0);
    EXPECT_TRUE(HasLine(tracer, "File to be checked: '" + path + "'"));
    // The line must start with the exact size and come from the right method. The data text after
    // it is not compared.
    bool content_line = false;
    for (const std::string& line : tracer.lines)
        content_line |=
            Event(line).rfind("additionalContent=[size: " + std::to_string(extra.size()) + ", data: ", 0) ==
                0 &&
            line.find("TvsSignatureVerifierImpl::VerifyObjectWithAdditionalContent(") != std::string::npos;
    EXPECT_TRUE(content_line);
    result->Release();
    result = nullptr;

    // An unreadable name does not fail the check; the line is still written, with nothing after
    // the colon. The same file without its additional content now ends as untrusted, where it
    // passed before.
    stream.name_readable = false;
    tracer.lines.clear();
    EXPECT_EQ(
        verifier->VerifyObjectWithAdditionalContent(&stream, {nullptr, nullptr}, {nullptr, nullptr}, &result),
        untrusted);
    EXPECT_TRUE(HasLine(tracer, "File to be checked: "));
    for (const std::string& line : tracer.lines)
        EXPECT_EQ(Event(line).find("additionalContent="), std::string::npos);
    // Masking looks at this one bit, so other flags may be set beside it.
    EXPECT_EQ(FlagsOf(result) & VerificationResultFlags::SignatureValueNotMatched,
              VerificationResultFlags::SignatureValueNotMatched);
    result->Release();
    EXPECT_EQ(stream.references, 1);
    verifier->Release();
}

TEST(SignatureVerifier, ClonesShareRootsAndCheckerButNotLaterCatalogs) {
    RecordingTracer tracer;
    ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, "good");
    ITvsSignatureVerifier* clone = nullptr;
    // Taken before any catalog is loaded, so whatever the two have in common afterwards stems from
    // the creation of the first.
    EXPECT_EQ(verifier->Clone(&clone), 0);
    EXPECT_EQ(Event(tracer.lines.back()), "END: 0x00000000 (No error). ");
    EXPECT_EQ(LoadCatalog(verifier, "good"), 0);
    EXPECT_EQ(Event(tracer.lines.back()), "END: 0x00000000 (No error). ");
    // Opens a fresh stream for each check and releases the result if there is one, so that only
    // the return code is left to compare.
    auto verify = [](ITvsSignatureVerifier* v, const std::string& fixture) {
        oru::IIO* stream = OpenFile(tvs_test::FixturePath("cms/" + fixture + ".bin"));
        ITvsVerificationResult* result = nullptr;
        const oru::ResultCode rc = v->VerifyObject(stream, {nullptr, nullptr}, &result);
        stream->Release();
        if (result)
            result->Release();
        return rc;
    };
    EXPECT_EQ(verify(clone, "good"), 0); // roots and checker shared
    // A clone without a working checker could not tell this fixture from the good one above.
    EXPECT_EQ(verify(clone, "leaf-revoked"), untrusted);
    EXPECT_EQ(verify(verifier, "catalog-only"), 0); // the catalog is the verifier's
    EXPECT_EQ(verify(clone, "catalog-only"), untrusted);
    // The clone's later catalog is its own.
    EXPECT_EQ(LoadCatalog(clone, "untrusted"), untrusted);
    EXPECT_NE(Event(tracer.lines.back())
                  .find(", TvsLoadSignaturesCatalogByCallback failed, "
                        "TvsResult=tvsErrUntrusted"),
              std::string::npos)
        << tracer.lines.back();
    EXPECT_EQ(Event(tracer.lines.back()).rfind("RETURN: 0x80000106 (Object is untrusted). verifier=0x", 0),
              0u);
    clone->Release();
    verifier->Release();
    // Holds only after both releases, since a verifier keeps the library initialised for as long
    // as it lives.
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
}

TEST(SignatureVerifier, IdentityAndLifetimeLines) {
    RecordingTracer tracer;
    ITvsSignatureVerifier* verifier = MakeVerifier(&tracer, "");
    EXPECT_EQ(Event(tracer.lines.back()).rfind("Created verifier=0x", 0), 0u);
    void* loader = nullptr;
    void* same = nullptr;
    // Both queries add a reference to the same object, so the count goes from 1 to 3 and the
    // releases below return 2 and 1. Id 0 gives back the very pointer that was asked.
    EXPECT_EQ(verifier->QueryInterface(0xeebdd11b, &loader), 0);
    EXPECT_EQ(verifier->QueryInterface(0, &same), 0);
    EXPECT_EQ(same, static_cast<void*>(verifier));
    EXPECT_EQ(static_cast<ITvsSignaturesCatalogLoader*>(loader)->Release(), 2);
    EXPECT_EQ(static_cast<ITvsSignatureVerifier*>(same)->Release(), 1);
    // The loader pointer is still usable after its Release, because the verifier's remaining
    // reference keeps the shared object alive.
    EXPECT_EQ(static_cast<ITvsSignaturesCatalogLoader*>(loader)->LoadExternalSignaturesCatalog(nullptr),
              oru::codes::invalid_argument);
    verifier->Release();
    EXPECT_EQ(Event(tracer.lines.back()).rfind("Destroyed verifier=0x", 0), 0u);
}

TEST(SignatureVerifier, ResultTexts) {
    RecordingTracer tracer;
    // Writes one result to the trace and returns the text of that line, so each case below
    // compares the full output for four raw values.
    auto text = [&](const TvsVerificationResult& values) {
        ITvsVerificationResult* result =
            crypto::tvs::service::TvsVerificationResultObject::New(nullptr, values);
        TVS_TRACE_LINE(line, &tracer, 700);
        crypto::tvs::service::WriteVerificationResult(line, result).Commit();
        // The query adds a second reference to the one from New, which is why two releases follow.
        void* same = nullptr;
        EXPECT_EQ(result->QueryInterface(0x603d4d76, &same), 0);
        result->Release();
        result->Release();
        return Event(tracer.lines.back());
    };
    // 0xc3 splits into 0x03, printed as Signed and Trusted, and the rest 0xc0, printed as one
    // unknown part. A file format of 0 adds no text.
    EXPECT_EQ(text({300, 20, 0xc3, 0}),
              "{CheckedContentSize=300 (0x12c), EmbeddedSignatureContainerSize=20 (0x14), "
              "VerificationResultFlags=0x000000c3 {Signed|Trusted|<UNKNOWN>(0x000000c0)}}");
    // A single known bit prints its own name and not Unsigned, even though Signed is absent.
    // Unsigned stands for flags of 0, as in the next case, where format 7 has no name and is
    // printed as a number.
    EXPECT_EQ(text({0, 0, 0x80000, 2}),
              "{CheckedContentSize=0 (0x0), EmbeddedSignatureContainerSize=0 (0x0), "
              "VerificationResultFlags=0x00080000 {InvalidCertificateSign}, "
              "FileFormat=tvsFileFormatPortableExecutable64}");
    EXPECT_EQ(text({1, 1, 0, 7}), "{CheckedContentSize=1 (0x1), EmbeddedSignatureContainerSize=1 (0x1), "
                                  "VerificationResultFlags=0x00000000 {Unsigned}, "
                                  "FileFormat=Unknown TVS file format id: 7 (0x00000007)}");
}

} // namespace
