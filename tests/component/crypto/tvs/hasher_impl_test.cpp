/*
 * Exercises the service hasher and its factory through their interfaces, and compares the digests
 * with a separate Streebog implementation. A locator supplies the tracer, the factory is made from
 * it, and the factory makes hashers that start ready for Update. A finalisation stops a hasher,
 * and Reset starts it again. Errors come back as result codes, with details in the trace lines, so
 * many checks read the recording tracer. Hashers have to be released by the test, and the tracer
 * has to outlive them and the factory.
 */
#include "service/hasher_impl.h"

#include "recording_tracer.h"
#include "rtl/service_locator.h"
#include "service/hasher_factory_impl.h"
#include "service/utils.h"
#include "streebog.h"
#include "tvs/itvs_hasher_factory.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_result_codes.h"
#include "tvs_test_support.h"

namespace {

using tvs_test::Bytes;
using tvs_test::RecordingTracer;

std::string Event(const std::string& line) {
    return line.substr(line.rfind('\t') + 1);
}

// A locator that answers only its tracer (or nothing at all).
class TracerLocator : public oru::IServiceLocator {
public:
    // The tracer is borrowed: no reference is taken here, so it must outlive the locator.
    explicit TracerLocator(oru::ITracer* tracer)
        : m_tracer(tracer) {}
    // The locator is a plain member or local variable, so counting is not needed and Release must
    // never delete it.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t, void** out) override {
        if (iid != oru::ITracer::IID || !m_tracer)
            return oru::codes::not_found;
        // The reference is added before the pointer is handed out, and the receiver has to release
        // it.
        m_tracer->AddRef();
        *out = m_tracer;
        return 0;
    }

private:
    oru::ITracer* m_tracer;
};

// Owns one reference to the factory. The locator is a member, so it is destroyed only after the
// destructor body has released the factory. Declare the tracer before this object, because
// releasing the factory still writes a trace line.
struct Factory {
    explicit Factory(oru::ITracer* tracer)
        : locator(tracer) {
        oru::IObject* object = nullptr;
        EXPECT_EQ(crypto::tvs::service::CreateHasherFactory(&locator, &object), 0);
        // QueryInterface adds a second reference, and releasing the first one leaves exactly the
        // one the destructor gives back. The checks are non-fatal because ASSERT macros cannot be
        // used in a constructor.
        EXPECT_EQ(object->QueryInterface(ITvsHasherFactory::IID, reinterpret_cast<void**>(&factory)), 0);
        object->Release();
    }
    ~Factory() { factory->Release(); }
    // The caller owns the hasher and must release it. The pointer starts as null because a
    // successful CreateHasher releases whatever the place held before.
    ITvsHasher* Create(TvsHashAlgorithm algorithm) {
        ITvsHasher* hasher = nullptr;
        EXPECT_EQ(factory->CreateHasher(algorithm, &hasher), 0);
        return hasher;
    }
    TracerLocator locator;
    ITvsHasherFactory* factory = nullptr;
};

// The range is half open, from the first byte to one past the last, and points into the vector,
// which must stay alive and unchanged in size during the call.
TvsByteRange Range(const Bytes& b) {
    return {b.data(), b.data() + b.size()};
}

// The vector must already have the digest's size, since a finalisation refuses a buffer of another
// length.
TvsOutputRange Out(Bytes& b) {
    return {b.data(), b.data() + b.size()};
}

TEST(HasherFactory, IsCreatedOverTheLocatorsTracerAndCountsInTheLibrary) {
    RecordingTracer tracer;
    {
        Factory f(&tracer);
        // The factory itself counts as a user of the library, even before it has made a hasher.
        EXPECT_EQ(TvsLibraryInitializationCount(), 1);
        EXPECT_EQ(Event(tracer.lines.at(0)).rfind("Created hasher factory=0x", 0), 0u);
        void* other = nullptr;
        EXPECT_EQ(f.factory->QueryInterface(0x19aff4dc, &other), oru::codes::interface_not_supported);
    }
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
    EXPECT_EQ(Event(tracer.lines.back()).rfind("Destroyed hasher factory=0x", 0), 0u);

    TracerLocator empty(nullptr);
    // A recognisable non-null address, used only for comparison. It shows that a failed creation
    // neither clears nor replaces what the place held.
    oru::IObject* object = reinterpret_cast<oru::IObject*>(&tracer);
    EXPECT_EQ(crypto::tvs::service::CreateHasherFactory(&empty, &object), oru::codes::not_found);
    EXPECT_EQ(object, reinterpret_cast<oru::IObject*>(&tracer));
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
}

TEST(HasherFactory, HashersOfBothSizesAndRefusedIds) {
    RecordingTracer tracer;
    Factory f(&tracer);
    for (const auto& [algorithm, length] : {std::pair<TvsHashAlgorithm, std::uint32_t>{1, 32}, {2, 64}}) {
        ITvsHasher* hasher = f.Create(algorithm);
        EXPECT_EQ(hasher->GetDigestLength(), length);
        EXPECT_EQ(hasher->GetDigestAlgorithmType(), algorithm);
        // What the out place held is released on success.
        ITvsHasher* again = f.Create(algorithm);
        EXPECT_EQ(f.factory->CreateHasher(algorithm, &again), 0);
        // One release is enough: the second CreateHasher already released the first hasher held
        // here.
        again->Release();
        hasher->Release();
    }
    // The ids on either side of the valid 1 and 2.
    for (TvsHashAlgorithm id : {0u, 3u}) {
        ITvsHasher* place = reinterpret_cast<ITvsHasher*>(&f);
        EXPECT_EQ(f.factory->CreateHasher(id, &place), oru::codes::invalid_argument);
        EXPECT_EQ(place, reinterpret_cast<ITvsHasher*>(&f));
        // The error is thrown inside and turned into a result code before it reaches the caller.
        EXPECT_EQ(Event(tracer.lines.back()), "RETURN: 0x80000046 (Invalid argument). Exception managed! ");
    }
    EXPECT_EQ(crypto::tvs::service::TvsCreateHasher(nullptr, 1, nullptr), oru::codes::invalid_argument);
}

TEST(Hasher, DigestsMatchStreebogAndFinalizeStopsUntilReset) {
    RecordingTracer tracer;
    Factory f(&tracer);
    ITvsHasher* hasher = f.Create(tvsGost3411_2012_256);
    const Bytes data = tvs_test::Text("The quick brown fox jumps over the lazy dog");
    Bytes digest(32);
    EXPECT_EQ(hasher->Update(Range(data)), 0); // started at creation
    // An empty range is accepted even with null pointers and adds nothing, as the digest below
    // shows.
    EXPECT_EQ(hasher->Update({nullptr, nullptr}), 0);
    EXPECT_EQ(hasher->FinalizeDigest(Out(digest)), 0);
    EXPECT_EQ(digest, tvs_fixture::Streebog(256, data));
    // The digest line comes just before the closing line of the call.
    EXPECT_EQ(Event(tracer.lines[tracer.lines.size() - 2]).rfind("Digest: Size:32, Data [0x", 0), 0u);

    tracer.lines.clear();
    tracer.levels.clear();
    // After a finalisation the hasher refuses data instead of silently starting a new digest. The
    // refusal is traced at level 300, though the call's normal lines use 800.
    EXPECT_EQ(hasher->Update(Range(data)), oru::ResultCode(0x8000006a));
    ASSERT_EQ(tracer.lines.size(), 2u);
    EXPECT_EQ(tracer.levels[1], 300u);
    const std::string line = Event(tracer.lines[1]);
    EXPECT_EQ(line.rfind("RETURN: 0x8000006a (Invalid state). ; hasher=0x", 0), 0u) << line;
    EXPECT_NE(line.find("; TvsUpdateHasher failed; TvsResult=tvsErrInvalidState"), std::string::npos) << line;
    EXPECT_EQ(hasher->FinalizeDigest(Out(digest)), oru::ResultCode(0x8000006a));
    EXPECT_EQ(hasher->Reset(), 0);
    EXPECT_EQ(hasher->Update(Range(data)), 0);

    // A wrong buffer size leaves the hasher started and the buffer untouched.
    Bytes short_buffer(31, 0xee);
    EXPECT_EQ(hasher->FinalizeDigest(Out(short_buffer)), oru::codes::invalid_argument);
    EXPECT_EQ(short_buffer, Bytes(31, 0xee));
    EXPECT_EQ(hasher->Update({nullptr, nullptr}), 0);
    const std::uint8_t* null = nullptr;
    // Null is accepted only for an empty range; here the range claims five bytes.
    EXPECT_EQ(hasher->Update({null, null + 5}), oru::codes::invalid_argument);
    EXPECT_EQ(hasher->FinalizeDigest(Out(digest)), 0);
    // The data was added once after the Reset. That the digest is still right proves that the
    // refused finalisation, the empty update and the refused range changed nothing.
    EXPECT_EQ(digest, tvs_fixture::Streebog(256, data));
    hasher->Release();
}

TEST(Hasher, AdditionalContentIsHashedAfterTheDigest) {
    RecordingTracer tracer;
    Factory f(&tracer);
    for (const auto& [algorithm, bits] : {std::pair<TvsHashAlgorithm, unsigned>{1, 256}, {2, 512}}) {
        ITvsHasher* hasher = f.Create(algorithm);
        const Bytes data = tvs_test::Text("content");
        const Bytes extra = tvs_test::Text("additional");
        Bytes digest(bits / 8);
        EXPECT_EQ(hasher->Update(Range(data)), 0);
        // The digest of the data is computed first, then the extra content is appended to it and
        // the result is hashed again with the same algorithm.
        EXPECT_EQ(hasher->FinalizeDigestWithAdditionalContent(Range(extra), Out(digest)), 0);
        Bytes expected = tvs_fixture::Streebog(bits, data);
        // For 256 bits the second pass covers 42 bytes: the 32 of the first digest and the 10 of
        // "additional".
        expected.insert(expected.end(), extra.begin(), extra.end());
        EXPECT_EQ(digest, tvs_fixture::Streebog(bits, expected));
        EXPECT_EQ(hasher->FinalizeDigestWithAdditionalContent(Range(extra), Out(digest)),
                  oru::ResultCode(0x8000006a));
        EXPECT_EQ(hasher->Reset(), 0);
        // Without data or extra content there are still two passes, so the result is the digest of
        // the empty input's digest, not the digest of the empty input.
        EXPECT_EQ(hasher->FinalizeDigestWithAdditionalContent({nullptr, nullptr}, Out(digest)), 0);
        EXPECT_EQ(digest, tvs_fixture::Streebog(bits, tvs_fixture::Streebog(bits, Bytes{})));
        hasher->Release();
    }
}

// The core hasher behind the service hasher created last, from its line "Created hasher=" address.
TvsHasher* CoreOfLastHasher(const RecordingTracer& tracer) {
    // The equals sign matters: without it the factory's line "Created hasher factory=" would match
    // too.
    const std::string created = "Created hasher=";
    // Searched from the end, so the newest hasher is found. The pointer is valid only while that
    // hasher lives.
    for (auto line = tracer.lines.rbegin(); line != tracer.lines.rend(); ++line)
        if (Event(*line).rfind(created, 0) == 0)
            return reinterpret_cast<TvsHasher*>(
                std::stoull(Event(*line).substr(created.size()), nullptr, 16));
    return nullptr;
}

// What callers of this layer see of a finalisation with additional content: a hasher not started is
// refused for its state before its buffer size, and a failing step of the core hasher leaves it started.
// (The plain finalisation checks the size first, as the core does.)
TEST(Hasher, FinalizeWithAdditionalContentChecksTheStateFirstAndKeepsItOnAFailure) {
    RecordingTracer tracer;
    Factory f(&tracer);
    ITvsHasher* hasher = f.Create(tvsGost3411_2012_256);
    TvsHasher* core = CoreOfLastHasher(tracer);
    ASSERT_NE(core, nullptr);
    const Bytes data = tvs_test::Text("content");
    Bytes digest(32);
    Bytes short_buffer(31);

    const TvsHasherOperations* real = core->operations;
    // A copy of the real table with only reset replaced, so the other steps work as usual and the
    // call fails at the point where it resets the core hasher.
    TvsHasherOperations failing = *real;
    failing.reset = [](TvsHasher*) -> TvsResult { return tvsErrCryptoLib; };
    core->operations = &failing;
    EXPECT_EQ(hasher->FinalizeDigestWithAdditionalContent({nullptr, nullptr}, Out(digest)),
              TvsResultToOru(tvsErrCryptoLib));
    // Must be undone before the later calls, and before the local table goes out of scope while
    // the core hasher still points to it.
    core->operations = real;
    EXPECT_EQ(hasher->Update(Range(data)), 0) << "the hasher is still started";

    // This stops the hasher. With a 31-byte buffer the next two calls each have two reasons to
    // fail, and the code they return shows which one is checked first: the state with additional
    // content, the size without.
    EXPECT_EQ(hasher->FinalizeDigest(Out(digest)), 0);
    EXPECT_EQ(hasher->FinalizeDigestWithAdditionalContent({nullptr, nullptr}, Out(short_buffer)),
              oru::ResultCode(0x8000006a));
    EXPECT_EQ(hasher->FinalizeDigest(Out(short_buffer)), oru::codes::invalid_argument);
    EXPECT_EQ(hasher->Reset(), 0);
    // Started again, so only the wrong size is left to report.
    EXPECT_EQ(hasher->FinalizeDigestWithAdditionalContent({nullptr, nullptr}, Out(short_buffer)),
              oru::codes::invalid_argument);
    hasher->Release();
}

TEST(Hasher, TraceLevelsAndLines) {
    RecordingTracer tracer;
    Factory f(&tracer);
    ITvsHasher* hasher = f.Create(tvsGost3411_2012_256);
    // Clears the record, runs the action and returns a copy of the levels. The lines stay in the
    // tracer, so the checks after a call can read its text.
    auto levels_of = [&](auto action) {
        tracer.levels.clear();
        tracer.lines.clear();
        action();
        return tracer.levels;
    };
    const Bytes data = tvs_test::Text("abc");
    using Levels = std::vector<std::uint32_t>;
    // One line on entry and one at the end, both at 800.
    EXPECT_EQ(levels_of([&] { hasher->Update(Range(data)); }), (Levels{800, 800}));
    EXPECT_NE(Event(tracer.lines[0]).find(", size=3"), std::string::npos);
    EXPECT_EQ(Event(tracer.lines[1]), "END: 0x00000000 (No error). ");
    EXPECT_EQ(levels_of([&] { hasher->GetDigestLength(); }), (Levels{800, 800}));
    EXPECT_EQ(levels_of([&] { hasher->GetDigestAlgorithmType(); }), (Levels{800, 800}));
    Bytes digest(32);
    // The third line is the digest itself.
    EXPECT_EQ(levels_of([&] { hasher->FinalizeDigest(Out(digest)); }), (Levels{700, 700, 700}));
    // The order matters: without this Reset the finalisation below would be refused for its state
    // and trace an error.
    EXPECT_EQ(levels_of([&] { hasher->Reset(); }), (Levels{700, 700}));
    const Bytes extra = tvs_test::Hex("01 ab 00");
    EXPECT_EQ(levels_of([&] { hasher->FinalizeDigestWithAdditionalContent(Range(extra), Out(digest)); }),
              (Levels{700, 700, 700}));
    EXPECT_NE(
        Event(tracer.lines[0]).find(", additionalContent=Size:3, Data [0x01 0xab 0x00 ], digestSize=32"),
        std::string::npos)
        << tracer.lines[0];

    // With level 800 refused, Update writes nothing.
    tracer.threshold = 700;
    // The last finalisation stopped the hasher. Without this Reset the update would fail, and the
    // test would no longer be about a successful one.
    EXPECT_EQ(hasher->Reset(), 0);
    EXPECT_EQ(levels_of([&] { hasher->Update(Range(data)); }), Levels{});
    hasher->Release();
}

TEST(Hasher, DigestText) {
    RecordingTracer tracer;
    auto text = [&](const Bytes& b) {
        TVS_TRACE_LINE(line, &tracer, 700);
        // WriteDigestText returns the line it wrote to, so Commit can follow directly; the text is
        // read from the tracer after that.
        crypto::tvs::service::WriteDigestText(line, b.data(), b.size()).Commit();
        return Event(tracer.lines.back());
    };
    EXPECT_EQ(text(tvs_test::Hex("01 ab 00")), "Size:3, Data [0x01 0xab 0x00 ]");
    // Each byte is followed by a space, the last one included, so no bytes leave the brackets
    // empty.
    EXPECT_EQ(text(Bytes{}), "Size:0, Data []");
}

TEST(Hasher, WithoutTheLibraryOperationsFailAndQueriesGiveZero) {
    RecordingTracer tracer;
    Factory f(&tracer);
    ITvsHasher* hasher = f.Create(tvsGost3411_2012_256);
    const std::int32_t count = TvsLibraryInitializationCount();
    // Makes the library look uninitialized while the factory and the hasher still exist.
    TvsSetLibraryInitializationCount(0);
    Bytes digest(32);
    // 0x8000006b reports the missing library and differs from 0x8000006a, which reports a hasher
    // that is not started.
    EXPECT_EQ(hasher->Reset(), oru::ResultCode(0x8000006b));
    EXPECT_EQ(hasher->Update({nullptr, nullptr}), oru::ResultCode(0x8000006b));
    EXPECT_EQ(hasher->FinalizeDigest(Out(digest)), oru::ResultCode(0x8000006b));
    // The query returns a plain number and has no room for a result code, so 0 stands for failure
    // and only the trace line carries the error.
    EXPECT_EQ(hasher->GetDigestLength(), 0u);
    EXPECT_EQ(Event(tracer.lines.back()), "END: 0x80000040 (Unexpected). ");
    EXPECT_EQ(hasher->GetDigestAlgorithmType(), 0u);
    // Put back before the release, so that the hasher and then the factory are destroyed with the
    // library initialized.
    TvsSetLibraryInitializationCount(count);
    hasher->Release();
}

} // namespace
