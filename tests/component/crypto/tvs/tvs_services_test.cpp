// The signature services: built-in roots, the configurable provider, root selection, the revocation
// checker factory, the CRL provider and the signature service, in a real service locator.
#include "tvs_recording_callbacks.h"
#include "tvs_services_fixture.h"
#include "tvs_verdict_setup.h"
#include "tvs_verdict_table.h"

#include "crl_provider/crl_provider_impl.h"
#include "service/internal_factory.h"
#include "service/utils.h"
#include "trusted_root_provider/configurable_provider_impl.h"
#include "tvs/tvs_create_object.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_test_root_loader.h"
#include "tvs/tvs_verifier.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace tvs_test {
namespace {

using crypto::tvs::RootCertificates;
using crypto::tvs::trusted_root_provider::BuiltInRoots;
using crypto::tvs::trusted_root_provider::ConfigurableProviderSettings;
using crypto::tvs::trusted_root_provider::RootCertificateEntry;

constexpr oru::ResultCode not_found = oru::codes::not_found;

// Two threads asking for the internal factory get the same instance.
void IInternalFactoryCheck(crypto::tvs::service::IInternalFactory* first) {
    crypto::tvs::service::IInternalFactory* other = nullptr;
    std::thread thread([&] { other = crypto::tvs::service::GetInternalFactory(); });
    // The thread writes `other` through a reference, so the comparison has to wait for the join.
    thread.join();
    EXPECT_EQ(first, other);
}

TEST(TvsBuiltInRoots, NamesSizesAndTheCoreTrustsEach) {
    // Needs a name: an unnamed temporary would end with this statement, before the core functions
    // below are called.
    const LibraryScope library;
    std::size_t count = 0;
    const auto* table = BuiltInRoots(&count);
    // Fatal on purpose, since the loop indexes the three expected entries by this count. The order
    // of the table is checked along with its content.
    ASSERT_EQ(count, 3u);
    const std::pair<const char*, std::uint32_t> expected[] = {
        {"3020d1", 471}, {"3520p1", 470}, {"4820d1", 481}};
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_STREQ(table[i].name, expected[i].first);
        EXPECT_EQ(table[i].size, expected[i].second);
        // The slice refers to the table's own bytes and copies nothing.
        const TvsSlice root{table[i].bytes, table[i].size};
        RecordingCallbacks callbacks;
        TvsRevocationChecker* checker = nullptr;
        ASSERT_EQ(
            TvsCreateRevocationChecker(&root, 1, nullptr, 0, 0, nullptr, 0, callbacks.Callbacks(), &checker),
            0)
            << table[i].name;
        TvsVerifier* verifier = nullptr;
        // Not fatal, so that the checker is still released when the core refuses a root. That is
        // also why the verifier is tested for null before it is freed.
        EXPECT_EQ(TvsCreateVerifier_Ex(&root, 1, checker, callbacks.Callbacks(), &verifier), 0)
            << table[i].name;
        // The test gives up its own reference while the verifier still exists; passing the checker
        // to the verifier did not hand that reference over.
        checker->operations->release(checker);
        if (verifier)
            TvsFreeVerifier(verifier);
    }
}

// These tests create the provider directly with settings of their own, so neither Register nor the
// static settings are involved.
class ConfigurableProviderTest : public ServicesFixture {
protected:
    static RootCertificateEntry Entry(const char* name, std::initializer_list<std::uint32_t> classes) {
        RootCertificateEntry entry;
        entry.name = oru::basic_string_t<char>(name);
        for (std::uint32_t id : classes)
            entry.classes.push_back(id);
        return entry;
    }
    oru::ResultCode Make(std::initializer_list<RootCertificateEntry> entries,
                         oru::objptr_t<ITvsTrustedRootProvider>* out) {
        // The settings end with this function while the tests go on using the provider, so
        // creation has to take over what it needs from them.
        ConfigurableProviderSettings settings;
        for (const auto& e : entries)
            settings.roots.push_back(e);
        oru::IObject* object = nullptr;
        const oru::ResultCode rc =
            crypto::tvs::trusted_root_provider::CreateConfigurableProvider(Locator(), &settings, &object);
        // On failure *out keeps what it held. On success the old provider is dropped before the
        // new interface is stored, and the creation reference is released after the query has
        // added its own.
        if (rc == 0) {
            out->reset();
            EXPECT_EQ(oru::QueryInterface(object, *out), 0);
            object->Release();
        }
        return rc;
    }
    // Translates the returned certificates back to names by comparing bytes with the built-in
    // table. A certificate that matches no entry adds no name, so a wrong root shows up as a
    // missing element.
    static std::vector<std::string> Names(ITvsTrustedRootProvider* provider, std::uint32_t id,
                                          oru::ResultCode* rc) {
        RootCertificates roots;
        *rc = provider->GetTrustedRootCertificates(id, &roots);
        std::size_t count = 0;
        const auto* table = BuiltInRoots(&count);
        std::vector<std::string> names;
        for (const auto& root : roots) {
            // Sizes are compared first because std::equal reads as many bytes from the table as
            // the root has; a longer root would run past the entry.
            for (std::size_t i = 0; i < count; ++i)
                if (root.size() == table[i].size && std::equal(root.begin(), root.end(), table[i].bytes))
                    names.push_back(table[i].name);
        }
        return names;
    }
};

TEST_F(ConfigurableProviderTest, ClassesFromTheSettings) {
    oru::objptr_t<ITvsTrustedRootProvider> provider;
    // Class 0 stands for the whole list: each entry once, in the order of the settings, even the
    // one without classes and the one naming 0 itself. For class 2 repetition counts: {0, 2, 2}
    // gives "4820d1" twice, then the last entry adds "3520p1".
    ASSERT_EQ(
        Make({Entry("3520p1", {1}), Entry("3020d1", {}), Entry("4820d1", {0, 2, 2}), Entry("3520p1", {2})},
             &provider),
        0);
    oru::ResultCode rc = 0;
    EXPECT_EQ(Names(provider.get(), 0, &rc),
              (std::vector<std::string>{"3520p1", "3020d1", "4820d1", "3520p1"}));
    EXPECT_EQ(Names(provider.get(), 1, &rc), (std::vector<std::string>{"3520p1"}));
    EXPECT_EQ(Names(provider.get(), 2, &rc), (std::vector<std::string>{"4820d1", "4820d1", "3520p1"}));
    EXPECT_EQ(rc, 0);
    // Filled beforehand to show that a failed lookup leaves the caller's list alone: one element
    // goes in and one is still there after not_found.
    RootCertificates untouched;
    untouched.push_back(Certificate({1, 2}));
    EXPECT_EQ(provider->GetTrustedRootCertificates(3, &untouched), not_found);
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_TRUE(Traced("RETURN: 0x8000004c (Not found). "));
}

TEST_F(ConfigurableProviderTest, EmptySettingsAndUnknownNames) {
    oru::objptr_t<ITvsTrustedRootProvider> provider;
    // Creating a provider without entries succeeds; the lack shows at the lookup, where even class
    // 0 gives not_found.
    ASSERT_EQ(Make({}, &provider), 0);
    oru::ResultCode rc = 0;
    Names(provider.get(), 0, &rc);
    EXPECT_EQ(rc, not_found);
    const std::size_t lines = Lines().size();
    // The second name differs from a built-in one by a capital P alone, so names are compared with
    // regard to case. One bad entry refuses the whole list, although the first is valid.
    EXPECT_EQ(Make({Entry("3520p1", {1}), Entry("3520P1", {1})}, &provider), not_found);
    EXPECT_EQ(Lines().size(), lines) << "an unknown root name writes no line";
}

class RootSelectionTest : public ServicesFixture {
protected:
    oru::ResultCode Select(std::uint32_t id, RootCertificates* required, RootCertificates* optional) {
        const auto tracer = oru::GetTracer(Locator());
        // The same object is passed twice because it implements both interfaces: once as the
        // source of the roots, once as the source of the test roots.
        return crypto::tvs::service::utils::GetRequiredAndOptionalRoots(tracer.get(), roots, roots, id,
                                                                        required, optional);
    }
};

TEST_F(RootSelectionTest, NoRootsForTheClassAsksNoTestRoots) {
    RootCertificates required;
    RootCertificates optional;
    // Class 7 is absent, so the provider's own not_found comes through. With an empty list the
    // provider succeeds, and the selection itself reports the missing roots with another code and
    // a trace line.
    EXPECT_EQ(Select(7, &required, &optional), not_found);
    roots->roots[7] = {};
    EXPECT_EQ(Select(7, &required, &optional), oru::codes::unspecified_error);
    EXPECT_TRUE(Traced("no trusted roots for class 0x00000007"));
    // Covers both calls above: the test roots are not asked for until the class is known to have
    // roots.
    EXPECT_EQ(roots->test_calls, 0);
}

TEST_F(RootSelectionTest, PolicyPlacesTheTestRoots) {
    // Replaces the single root the fixture set for class 1, so that the order of several required
    // roots can be seen.
    roots->roots[1] = {Root("root"), Root("root512")};
    roots->test_roots[1] = {Root("root-no-crl")};
    struct Case {
        std::uint32_t policy;
        std::vector<std::string> required;
        std::vector<std::string> optional;
        const char* line;
    };
    // Bit 0x1 moves the test root from the optional list to the end of the required one: policy 1
    // gives three required and none optional, policy 0 gives two and one. In policy 3 the extra
    // bit 0x2 is traced as unknown and the placement is that of policy 1.
    const Case cases[] = {
        {1, {"root", "root512", "root-no-crl"}, {}, "0x00000001 {CrlMustExist}"},
        {0, {"root", "root512"}, {"root-no-crl"}, "0x00000000 {None}"},
        {3, {"root", "root512", "root-no-crl"}, {}, "0x00000003 {CrlMustExist|<UNKNOWN>(0x00000002)}"},
    };
    for (const Case& c : cases) {
        roots->policy = c.policy;
        RootCertificates required;
        RootCertificates optional;
        ASSERT_EQ(Select(1, &required, &optional), 0);
        std::vector<Bytes> want_required;
        for (const auto& n : c.required)
            want_required.push_back(Root(n));
        std::vector<Bytes> got_required;
        for (const auto& r : required)
            got_required.push_back(ToBytes(r));
        EXPECT_EQ(got_required, want_required) << c.policy;
        EXPECT_EQ(optional.size(), c.optional.size()) << c.policy;
        // Trace lines of earlier cases are still in the file, but the three texts differ, so one
        // case cannot pass on the line of another.
        EXPECT_TRUE(Traced(std::string("TestRootHandlingPolicyFlags: ") + c.line)) << c.line;
    }
}

// The revocation checker factory over the generated containers, through the internal factory.
class CheckerFactoryTest : public ServicesFixture {
protected:
    // The bytes are passed as a begin and an end pointer and are gone when this returns, while the
    // tests keep using the factory. It must therefore hold its own copy of what it needs. An empty
    // name gives an empty range.
    oru::ResultCode MakeFactory(const std::string& container,
                                oru::objptr_t<ITvsRevocationCheckerFactory>* out) {
        const Bytes bytes = container.empty() ? Bytes{} : Fixture("revocation/" + container + ".rdb");
        const auto tracer = oru::GetTracer(Locator());
        ITvsRevocationCheckerFactory* factory = nullptr;
        const oru::ResultCode rc = crypto::tvs::service::GetInternalFactory()->CreateRevocationCheckerFactory(
            tracer.get(), roots, nullptr, bytes.data(), bytes.data() + bytes.size(), &factory);
        *out = oru::objptr_t<ITvsRevocationCheckerFactory>::Attach(factory);
        return rc;
    }
    static RootCertificates List(std::initializer_list<const char*> names) {
        RootCertificates list;
        for (const char* n : names)
            list.push_back(Certificate(Root(n)));
        return list;
    }
};

TEST_F(CheckerFactoryTest, ConstructionFailures) {
    oru::objptr_t<ITvsRevocationCheckerFactory> factory;
    // Two databases for one hierarchy are refused as a whole container, not settled by choosing
    // one of them.
    EXPECT_EQ(MakeFactory("duplicate", &factory), oru::codes::unspecified_error);
    EXPECT_TRUE(Traced("More than one revocation database with hierarchy="));
    // The core's own result, tvsErrUntrusted, appears in the trace, while the caller gets it
    // translated to a code of the framework.
    EXPECT_EQ(MakeFactory("untrusted", &factory), oru::codes::object_is_untrusted);
    EXPECT_TRUE(Traced("ValidateRevocationDatabase() failed; TvsResult=tvsErrUntrusted (-17)"));
}

TEST_F(CheckerFactoryTest, RequestsAndChecks) {
    // The database of "root" waits: class 0 offers only the other roots.
    roots->roots[0] = {Root("root512"), Root("root-no-crl")};
    oru::objptr_t<ITvsRevocationCheckerFactory> factory;
    // Loading succeeds although none of the offered roots vouches for the database. It is kept
    // unvalidated until a request brings the root that belongs to it.
    ASSERT_EQ(MakeFactory("good", &factory), 0);
    EXPECT_TRUE(Traced("1 database(s) loaded"));
    TvsRevocationChecker* first = nullptr;
    ASSERT_EQ(factory->CreateRevocationChecker(List({"root512"}), {}, &first), not_found)
        << "a required root without its database";
    EXPECT_EQ(first, nullptr);
    // Nothing is required, so nothing can be missing. The checker made here has no validated
    // database and serves below as the one that skips.
    ASSERT_EQ(factory->CreateRevocationChecker({}, {}, &first), 0);
    // The request that offers "root" accepts its database and gets a new checker.
    TvsRevocationChecker* second = nullptr;
    ASSERT_EQ(factory->CreateRevocationChecker(List({"root"}), {}, &second), 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(Traced("Validated revocation database with hierarchy="));

    // The parsed root supplies the serial number under which the checkers look for a database. The
    // record is used in the checks below and freed after the last of them.
    TvsCertificateRecord record;
    AsndCertificateRecordInit(&record);
    const Bytes root = Root("root");
    ASSERT_EQ(AsndParseAndValidateCertificate(&record, root.data(), static_cast<std::uint32_t>(root.size())),
              0);
    // The length of 1 leaves out the literal's closing null. Despite its name, this serial is the
    // one the second checker finds revoked.
    const TvsSlice unknown_serial{reinterpret_cast<const std::uint8_t*>("\x09"), 1};
    // Counted in units of 100 nanoseconds since 1601: 13393252800 seconds, less the 11644473600 up
    // to 1970, give 1748779200, which is the date on the right.
    const std::uint64_t signing = 133932528000000000ull; // 2025-06-01 12:00:00, when {0x09} was revoked
    std::uint32_t flags = 0;
    // The first checker has no entry for "root": skipped, not a failure; the second finds {0x09}.
    EXPECT_EQ(first->operations->check_serial(first, &record.serial_number, &unknown_serial, signing, &flags),
              0);
    EXPECT_EQ(flags, VerificationResultFlags::RevocationCheckSkipped);
    // Cleared before each check, so that the value compared comes from this call alone.
    flags = 0;
    // The same slice fills both slice arguments. The point is that check_entry, like check_serial,
    // reports the missing entry by a flag and returns success.
    EXPECT_EQ(first->operations->check_entry(first, &record.serial_number, &unknown_serial,
                                             tvsGost3411_2012_256, &unknown_serial, &flags),
              0);
    EXPECT_EQ(flags, VerificationResultFlags::RevocationCheckSkipped);
    flags = 0;
    // A signing time equal to the revocation time already counts as revoked. One unit, 100
    // nanoseconds, earlier is accepted below, so the limit belongs to the revoked side.
    EXPECT_EQ(
        second->operations->check_serial(second, &record.serial_number, &unknown_serial, signing, &flags), 0);
    EXPECT_EQ(flags, VerificationResultFlags::Revoked);
    flags = 0;
    EXPECT_EQ(
        second->operations->check_serial(second, &record.serial_number, &unknown_serial, signing - 1, &flags),
        0);
    EXPECT_EQ(flags, 0u) << "one unit before the revocation time";
    // Checkers handed out keep their databases after the factory has gone.
    factory.reset();
    flags = 0;
    EXPECT_EQ(
        second->operations->check_serial(second, &record.serial_number, &unknown_serial, signing, &flags), 0);
    EXPECT_EQ(flags, VerificationResultFlags::Revoked);
    AsndCertificateRecordFree(&record);
    // Checkers are released through their table of operations; both references were handed to the
    // test by the factory.
    first->operations->release(first);
    second->operations->release(second);
}

TEST_F(CheckerFactoryTest, SameSerialOtherCertificateIsRefused) {
    oru::objptr_t<ITvsRevocationCheckerFactory> factory;
    ASSERT_EQ(MakeFactory("good", &factory), 0);
    // The root's bytes with one signature byte changed: the same serial number, another certificate.
    Bytes other = Root("root");
    // Flipping one bit of the last byte leaves the length and the serial number as they were, so a
    // comparison by serial alone would accept this certificate.
    other.back() ^= 0x01;
    RootCertificates required;
    required.push_back(Certificate(other));
    TvsRevocationChecker* checker = nullptr;
    // A different code from not_found in the test above: a database for this serial exists, but it
    // belongs to a certificate with other bytes.
    EXPECT_EQ(factory->CreateRevocationChecker(required, {}, &checker), oru::codes::not_matched);
    EXPECT_EQ(checker, nullptr);
    EXPECT_TRUE(Traced(" not matched"));
    // The factory stays usable.
    ASSERT_EQ(factory->CreateRevocationChecker(List({"root"}), {}, &checker), 0);
    checker->operations->release(checker);
}

TEST_F(CheckerFactoryTest, InternalFactoryEdges) {
    auto* factory = crypto::tvs::service::GetInternalFactory();
    IInternalFactoryCheck(factory);
    const auto tracer = oru::GetTracer(Locator());
    // A verifier without roots is refused by the core; the checker handed over is released.
    oru::objptr_t<ITvsRevocationCheckerFactory> checkers;
    // An empty container is the simplest way to a checker, which is all the next step needs.
    ASSERT_EQ(MakeFactory("", &checkers), 0);
    TvsRevocationChecker* checker = nullptr;
    ASSERT_EQ(checkers->CreateRevocationChecker({}, {}, &checker), 0);
    ITvsSignatureVerifier* verifier = nullptr;
    // The checker's only reference moves into the call through Attach. The test does not release
    // it afterwards, although the call fails; a release here would be a second one.
    EXPECT_EQ(factory->CreateSignatureVerifier(
                  tracer.get(), nullptr, nullptr,
                  crypto::tvs::common_objects::RevocationCheckerRef::Attach(checker), &verifier),
              oru::codes::invalid_argument);
    EXPECT_EQ(verifier, nullptr);
    // No CRL provider in the locator: the lookup's code, the out place unchanged.
    ITvsCrlProvider* provider = nullptr;
    // This test does not call Register, so the locator has no such service. The exact code is left
    // open and just the failure is checked.
    EXPECT_TRUE(oru::Failed(factory->GetCrlProvider(tracer.get(), Locator(), &provider)));
    EXPECT_EQ(provider, nullptr);
    EXPECT_TRUE(Traced("Failed to get ITvsCrlProvider service interface"));
    // Bytes that are no revocation database.
    const Bytes junk(100, 0x5a);
    const Bytes root = Root("root");
    EXPECT_TRUE(oru::Failed(factory->ValidateRevocationDatabase(
        tracer.get(), junk.data(), junk.data() + junk.size(), root.data(), root.data() + root.size())));
    EXPECT_TRUE(Traced("ValidateRevocationDatabase() failed; TvsResult="));
}

TEST_F(CheckerFactoryTest, EmptyContainerServesEveryRequest) {
    oru::objptr_t<ITvsRevocationCheckerFactory> factory;
    ASSERT_EQ(MakeFactory("", &factory), 0);
    EXPECT_TRUE(Traced("0 database(s) loaded"));
    TvsRevocationChecker* checker = nullptr;
    // Both roots are required and neither has a database, yet the request succeeds. With one
    // database loaded the same lack gives not_found, as RequestsAndChecks shows, so the
    // requirement depends on the container not being empty.
    ASSERT_EQ(factory->CreateRevocationChecker(List({"root", "root512"}), {}, &checker), 0);
    checker->operations->release(checker);
}

class CrlProviderTest : public ServicesFixture {
protected:
    oru::ResultCode Make(const Bytes& stored, oru::objptr_t<ITvsCrlProvider>* out) {
        oru::IObject* object = nullptr;
        // Some tests call Make several times in one fixture; the flag keeps the registrations from
        // being repeated on the same locator.
        if (!registered) {
            // The empty name leaves the CRL provider out of the locator, as this class creates the
            // provider directly. The root provider and the hasher factory are there for it to
            // find.
            ServicesFixture::Register("");
            registered = true;
        }
        const auto storage = Storage(stored);
        // A refused container leaves *out untouched. On success the query adds a reference for
        // *out and the one from creation is released.
        const oru::ResultCode rc =
            crypto::tvs::crl_provider::CreateCrlProvider(Locator(), storage.get(), &object);
        if (rc == 0) {
            EXPECT_EQ(oru::QueryInterface(object, *out), 0);
            object->Release();
        }
        return rc;
    }
    bool registered = false;
    static Bytes Container(const std::string& name) { return Fixture("revocation/" + name + ".rdb"); }
    static Bytes Data(ITvsCrlProvider* provider) {
        ITvsCrlContainer* container = nullptr;
        EXPECT_EQ(provider->GetCrlContainer(&container), 0);
        const std::uint8_t* begin = nullptr;
        const std::uint8_t* end = nullptr;
        container->GetData(&begin, &end);
        // The two pointers lead into the container, so the bytes are copied before it is released.
        Bytes bytes(begin, end);
        container->Release();
        return bytes;
    }
};

TEST_F(CrlProviderTest, StoredContainerIsVerified) {
    oru::objptr_t<ITvsCrlProvider> provider;
    // Not the same as the container named "empty" below. Here the stream has no bytes and its size
    // is refused; there the core reports that a database is absent, because the fixture makes
    // "root" a required root of class 0.
    EXPECT_EQ(Make({}, &provider), oru::codes::invalid_size) << "an empty stored container";
    EXPECT_EQ(Make(Container("untrusted"), &provider), oru::codes::object_is_untrusted);
    EXPECT_EQ(Make(Container("empty"), &provider), TvsResultToOru(tvsErrRdbAbsent));
    ASSERT_EQ(Make(Container("good"), &provider), 0);
    // The provider hands out the stored bytes unchanged, so comparing them tells which container
    // is current. The update tests rely on this.
    EXPECT_EQ(Data(provider.get()), Container("good"));
}

// A stream that claims `size` bytes and delivers `delivered` of them.
class ClaimingStreamImpl : public oru::IIO {
public:
    using interfaces = oru::interface_list<oru::IIO>;
    // The two numbers are independent, which lets the reported size and the bytes actually read
    // contradict each other.
    ClaimingStreamImpl(std::uint64_t size, std::uint32_t delivered)
        : m_size(size)
        , m_delivered(delivered) {}
    // Gives zeros, at most the agreed number per call, and reports success even when that is less
    // than asked. Asked for 100 with 99 to deliver, it reads 99, so the caller can notice the gap
    // by the count alone.
    oru::ResultCode Read(void* buffer, std::uint32_t count, std::uint32_t* read) override {
        *read = std::min(count, m_delivered);
        std::memset(buffer, 0, *read);
        return 0;
    }
    oru::ResultCode Write(const void*, std::uint32_t, std::uint32_t*) override {
        return oru::codes::access_denied;
    }
    // Success without moving, since the stream keeps no position.
    oru::ResultCode Seek(std::uint32_t, std::int64_t, std::uint64_t*) override { return 0; }
    oru::ResultCode GetPosition(std::uint64_t* position) override {
        *position = 0;
        return 0;
    }
    oru::ResultCode GetSize(std::uint64_t* size) override {
        *size = m_size;
        return 0;
    }
    oru::ResultCode SetSize(std::uint64_t) override { return oru::codes::access_denied; }
    oru::ResultCode Flush() override { return 0; }

private:
    std::uint64_t m_size;
    std::uint32_t m_delivered;
};

// Takes the refusals for deleting, renaming and committing from the memory storage and replaces
// just the opening. The base gets no bytes because they would not be read.
class ClaimingStorageImpl : public MemoryStorageImpl {
public:
    ClaimingStorageImpl(std::uint64_t size, std::uint32_t delivered)
        : MemoryStorageImpl({})
        , m_size(size)
        , m_delivered(delivered) {}
    // Name and access are ignored: whatever is opened is the contradicting stream.
    oru::ResultCode OpenStream(const char16_t*, std::uint32_t, oru::IIO** stream) override {
        *stream = oru::Object<ClaimingStreamImpl, oru::abi_v2_allocator>::New(nullptr, m_size, m_delivered);
        return 0;
    }

private:
    std::uint64_t m_size;
    std::uint32_t m_delivered;
};

TEST_F(CrlProviderTest, OversizedAndShortStreams) {
    const auto tracer = oru::GetTracer(Locator());
    // The first pair claims 4294967296 bytes, one more than 32 bits can hold, so a size cut to 32
    // bits would become 0. The second claims 100 and delivers 99, a short read by one byte. Both
    // must end in invalid_size.
    for (const auto& [size, delivered] :
         {std::pair<std::uint64_t, std::uint32_t>{std::uint64_t{1} << 32, 16}, {100, 99}}) {
        const auto storage = oru::objptr_t<storage::IDataStorage>::Attach(
            oru::Object<ClaimingStorageImpl, oru::abi_v2_allocator>::New(nullptr, size, delivered));
        crypto::tvs::RootCertificate bytes;
        // Called directly as a static function, so neither a registered service nor a provider is
        // needed to reach the size checks.
        EXPECT_EQ(crypto::tvs::crl_provider::CrlProviderImpl::LoadRawCrlContainer(tracer.get(), storage.get(),
                                                                                  &bytes),
                  oru::codes::invalid_size)
            << size;
    }
}

TEST_F(CrlProviderTest, UpdateTransaction) {
    oru::objptr_t<ITvsCrlProvider> provider;
    ASSERT_EQ(Make(Container("good"), &provider), 0);
    oru::objptr_t<IStorageUpdateDelegate> update;
    // The delegate is a second interface of the provider itself, so what is installed through it
    // shows up in Data.
    ASSERT_EQ(oru::QueryInterface(provider.get(), update), 0);
    const auto newer = Storage(Container("newer"));
    const StorageUpdateInfo other = Naming(u"tvscrl.rdb.bak");
    // An update that does not name the container is none of the provider's business: verification
    // succeeds without opening a transaction. HandleUpdate then finds nothing in progress, says so
    // in the trace and still returns success.
    EXPECT_EQ(update->VerifyUpdate(newer.get(), &other), 0);
    EXPECT_EQ(update->HandleUpdate(nullptr, nullptr), 0);
    EXPECT_TRUE(Traced("update is not in progress"));
    EXPECT_EQ(Data(provider.get()), Container("good"));

    // In capitals to show that the item's name is matched without regard to case, unlike the
    // ".bak" name above, which is a different one.
    const StorageUpdateInfo capitals = Naming(u"TVSCRL.RDB");
    const auto empty = Storage({});
    // The three refusals up to the untrusted container leave no transaction open. Otherwise the
    // next call would get invalid_state, and the newer container could not be accepted afterwards.
    EXPECT_EQ(update->VerifyUpdate(empty.get(), &capitals), oru::codes::invalid_size);
    const auto older = Storage(Container("older"));
    EXPECT_EQ(update->VerifyUpdate(older.get(), &capitals), oru::codes::invalid_version);
    EXPECT_TRUE(Traced("revocation container is older than the current one"));
    const auto untrusted = Storage(Container("untrusted"));
    EXPECT_EQ(update->VerifyUpdate(untrusted.get(), &capitals), oru::codes::object_is_untrusted);

    // Accepting a container opens the transaction. Until it is handled or rolled back a further
    // VerifyUpdate gets invalid_state, whatever it brings.
    EXPECT_EQ(update->VerifyUpdate(newer.get(), &capitals), 0);
    const auto same = Storage(Container("good"));
    EXPECT_EQ(update->VerifyUpdate(same.get(), &capitals), oru::codes::invalid_state);
    // Rolling back drops the pending container and ends the transaction; the current one has not
    // changed.
    EXPECT_EQ(update->RollbackUpdate(nullptr, nullptr), 0);
    EXPECT_EQ(Data(provider.get()), Container("good"));
    EXPECT_EQ(update->VerifyUpdate(newer.get(), &capitals), 0);
    // The refused second call must not disturb the pending container: HandleUpdate still installs
    // the newer one.
    EXPECT_EQ(update->VerifyUpdate(same.get(), &capitals), oru::codes::invalid_state);
    EXPECT_EQ(update->HandleUpdate(nullptr, nullptr), 0);
    EXPECT_EQ(Data(provider.get()), Container("newer"));
    // Equal issue times pass; an older one does not, now measured against the newer container.
    EXPECT_EQ(update->VerifyUpdate(newer.get(), &capitals), 0);
    EXPECT_EQ(update->RollbackUpdate(nullptr, nullptr), 0);
    // "good" was the current container at the start and is now refused as older, since the
    // comparison follows the installed one.
    EXPECT_EQ(update->VerifyUpdate(same.get(), &capitals), oru::codes::invalid_version);
}

// A later container that leaves out the database of a hierarchy the current one has is refused like an
// older one, while that hierarchy's root is trusted (here an optional test root, whose database the
// verification does not require); once the root is no longer trusted the container passes.
TEST_F(CrlProviderTest, AContainerDroppingATrustedHierarchyIsRefused) {
    // The policy stays 0, so this root is optional and its database is not required for a
    // container to verify.
    roots->test_roots[0] = {Root("root512")};
    oru::objptr_t<ITvsCrlProvider> provider;
    ASSERT_EQ(Make(Container("two-hierarchies"), &provider), 0);
    oru::objptr_t<IStorageUpdateDelegate> update;
    ASSERT_EQ(oru::QueryInterface(provider.get(), update), 0);
    const StorageUpdateInfo info = Naming(u"tvscrl.rdb");
    const auto newer = Storage(Container("newer"));
    // "newer" is refused although its issue time is later: without this rule, an update could
    // silently take away the revocation data of a root still in use.
    EXPECT_EQ(update->VerifyUpdate(newer.get(), &info), oru::codes::invalid_version);
    EXPECT_TRUE(Traced("revocation container drops the database of a trusted hierarchy"));
    EXPECT_EQ(Data(provider.get()), Container("two-hierarchies"));

    // The roots are asked for anew at each verification, so the change takes effect without a new
    // provider. The storage is the same one as before; the different outcome comes from the roots
    // alone.
    roots->test_roots.clear();
    EXPECT_EQ(update->VerifyUpdate(newer.get(), &info), 0);
    EXPECT_EQ(update->HandleUpdate(nullptr, nullptr), 0);
    EXPECT_EQ(Data(provider.get()), Container("newer"));
}

class TvsServiceTest : public ServicesFixture {
protected:
    oru::ResultCode Create(std::uint32_t id, std::uint32_t options,
                           oru::objptr_t<ITvsSignatureVerifier>* out) {
        const auto service = Get<ITvsService>();
        ITvsSignatureVerifier* verifier = nullptr;
        const oru::ResultCode rc = service->CreateVerifier(id, options, &verifier);
        *out = oru::objptr_t<ITvsSignatureVerifier>::Attach(verifier);
        return rc;
    }
    int Count(const std::string& text) const {
        int n = 0;
        // The comparison adds 1 or 0, so lines are counted, not occurrences within a line.
        for (const auto& line : Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(TvsServiceTest, VerifiesThroughTheRegisteredServices) {
    Register("good");
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    std::uint32_t flags = 0;
    EXPECT_EQ(Verify(verifier.get(), "good", &flags), 0);
    EXPECT_EQ(flags, verdict::good);
    // The code says just that the object is not trusted; the reason is in the flags. One bit is
    // tested because others may be set with it.
    EXPECT_EQ(Verify(verifier.get(), "leaf-revoked", &flags), oru::codes::object_is_untrusted);
    EXPECT_TRUE(flags & VerificationResultFlags::Revoked);
    EXPECT_TRUE(Traced("GOST library version: <crypto_pro:ver:1.0.1>"));
    // The configurable provider answers its class id only.
    const auto configurable =
        Get<ITvsTrustedRootProvider>(crypto::tvs::trusted_root_provider::CLSID_ConfigurableProvider);
    RootCertificates builtin;
    ASSERT_EQ(configurable->GetTrustedRootCertificates(1, &builtin), 0);
    EXPECT_EQ(builtin.size(), 1u);
    // The size of "3520p1", the root Register configured for class 1, so the answer comes from the
    // built-in table and not from the generated root of the test provider.
    EXPECT_EQ(builtin[0].size(), 470u);
}

TEST_F(TvsServiceTest, OptionsAndMissingPieces) {
    Register("");
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    // The two options exclude each other and one must be given: both together and none at all are
    // refused alike. The trace shows that the value was written out before the refusal.
    EXPECT_EQ(Create(1, 3, &verifier), oru::codes::invalid_argument);
    EXPECT_TRUE(Traced("creationOptions=0x00000003 {CreateVerifierOptions::RevocationDatabaseIsRequired|"
                       "CreateVerifierOptions::RevocationDatabaseIsOptional}"));
    EXPECT_EQ(Create(1, 0, &verifier), oru::codes::invalid_argument);
    EXPECT_TRUE(Traced("creationOptions=0x00000000 {None}"));
    // Class 7 has no roots in the test provider, and its not_found reaches the caller unchanged.
    EXPECT_EQ(Create(7, 2, &verifier), not_found);
    // With the database required, the missing CRL provider fails the creation. With the optional
    // setting further down, the same locator yields a verifier.
    const oru::ResultCode missing = Create(1, RevocationDatabaseIsRequired, &verifier);
    EXPECT_TRUE(oru::Failed(missing));
    EXPECT_TRUE(Traced("IInternalFactory::GetCrlProvider failed"));
    ASSERT_EQ(Create(1, RevocationDatabaseIsOptional, &verifier), 0);
    EXPECT_TRUE(Traced("result="));
    std::uint32_t flags = 0;
    EXPECT_EQ(Verify(verifier.get(), "good", &flags), 0);
    // The same object is judged good with a database. Here it passes too, but the flags tell that
    // revocation was not checked.
    EXPECT_EQ(flags, verdict::skipped);
}

TEST_F(TvsServiceTest, FactoryPerContainerAndConcurrentUpdates) {
    Register("good");
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    // The second verifier is built by the factory of the first, which the single load counted
    // below confirms.
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    // The provider verified the container once; the factory loaded it once.
    EXPECT_EQ(Count("1 database(s) loaded"), 1);

    const auto provider = Get<ITvsCrlProvider>();
    oru::objptr_t<IStorageUpdateDelegate> update;
    ASSERT_EQ(oru::QueryInterface(provider.get(), update), 0);
    const StorageUpdateInfo info = Naming(u"tvscrl.rdb");
    // Set from several threads, hence atomic; it collects failures so that they are judged once
    // after the joins.
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads with five rounds each make 20 verifiers while the main thread installs
        // containers. The signed object is acceptable under the old container and the new one, so
        // each round must succeed whichever it meets.
        threads.emplace_back([&] {
            const auto service = Get<ITvsService>();
            for (int i = 0; i < 5; ++i) {
                ITvsSignatureVerifier* v = nullptr;
                if (service->CreateVerifier(1, RevocationDatabaseIsRequired, &v) != 0) {
                    failed = true;
                    // Without a verifier there is nothing to check or release in this round.
                    continue;
                }
                std::uint32_t flags = 0;
                if (Verify(v, "good", &flags) != 0)
                    failed = true;
                v->Release();
            }
        });
    }
    // The same container twice: the second passes because an equal issue time is allowed, and it
    // is still a separate installation.
    for (const char* name : {"newer", "newer"}) {
        const auto storage = Storage(Fixture(std::string("revocation/") + name + ".rdb"));
        EXPECT_EQ(update->VerifyUpdate(storage.get(), &info), 0);
        EXPECT_EQ(update->HandleUpdate(storage.get(), &info), 0);
    }
    // The threads refer to `failed` and to the fixture, so they have to end before the result is
    // read and before the test can return.
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    const int before = Count(" database(s) loaded");
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    // Either 0 or 1 is right: one of the threads may have built the factory for the last container
    // already, or the first call here does.
    EXPECT_LE(Count(" database(s) loaded") - before, 1) << "rebuilt at most once after the last update";
    std::uint32_t flags = 0;
    EXPECT_EQ(Verify(verifier.get(), "good", &flags), 0);

    // One more installed container: the next verifier builds a factory for it, the one after does not.
    const auto storage = Storage(Fixture("revocation/newer.rdb"));
    ASSERT_EQ(update->VerifyUpdate(storage.get(), &info), 0);
    ASSERT_EQ(update->HandleUpdate(storage.get(), &info), 0);
    // With no threads left the count is exact: one load for the first verifier after the
    // installation and none for the second. The bytes equal those already installed, so the
    // rebuild follows the installation, not a change of content.
    const int installed = Count(" database(s) loaded");
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    EXPECT_EQ(Count(" database(s) loaded"), installed + 1);
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    EXPECT_EQ(Count(" database(s) loaded"), installed + 1);
}

} // namespace
} // namespace tvs_test

namespace tvs_test {
namespace {

// The signing kit's outputs (made by the tvs_kit_generate step) through the services.
TEST_F(TvsServiceTest, SigningKitOutputsVerify) {
    const auto kit = [](const std::string& name) { return ReadFile(std::string(TVS_KIT_DIR) + "/" + name); };
    // Both classes get the kit's root: class 0 is where the CRL provider takes its roots from,
    // class 1 is the one the verifier is created for.
    roots->roots[0] = {kit("root.der")};
    roots->roots[1] = {kit("root.der")};
    // Register can load containers from the fixture directory alone, so the storage and the CRL
    // class are set up by hand. Register("") then adds the rest and leaves this storage in place.
    Registered::storage = Storage(kit("tvscrl.rdb"));
    Add(crypto::tvs::crl_provider::CLSID_CrlProvider, ITvsCrlProvider::IID, &GetFactory<CreateCrl>);
    Register("");
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    ASSERT_EQ(Create(1, RevocationDatabaseIsRequired, &verifier), 0);
    // The helper Verify reads its object from the fixtures by name, so its steps are repeated here
    // for the kit's file.
    const oru::objptr_t<oru::IIO> stream = Stream(kit("signed.bin"));
    ITvsVerificationResult* result = nullptr;
    EXPECT_EQ(verifier->VerifyObject(stream.get(), TvsByteRange{}, &result), 0);
    std::uint32_t flags = 0;
    if (result) {
        result->VerificationResultFlags(&flags);
        result->Release();
    }
    EXPECT_EQ(flags, verdict::good);
    const std::string path = std::string(TVS_KIT_DIR) + "/tvs_test_roots.json";
    oru::wstring_t wide;
    // Widening one char at a time is right for plain ASCII; a path with other characters would
    // come out changed.
    for (char c : path)
        wide.append(static_cast<char16_t>(c));
    RootCertificates loaded;
    const auto tracer = oru::GetTracer(Locator());
    // The loader works with the verifier just created, so it rests on the same root and container.
    // The time passed is 2025-06-01 12:00:00, as in RequestsAndChecks.
    ASSERT_EQ(crypto::tvs::test_root_loader::LoadTestRoots(verifier.get(), tracer.get(), wide,
                                                           133932528000000000ull, &loaded),
              0);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(ToBytes(loaded[0]), kit("root.der"));
}

} // namespace
} // namespace tvs_test

namespace tvs_test {
namespace {

TEST_F(ServicesFixture, CreateObjectFunction) {
    using crypto::tvs::service::CreateTvsObject;
    Register("");
    oru::CreationParameters record;
    record.locator = Locator();
    oru::IObject* object = nullptr;
    EXPECT_EQ(CreateTvsObject(0x12345678, &record, &object), oru::codes::class_not_found);
    // These three need no objects from the caller. For the configurable provider that means it can
    // be created without settings.
    for (oru::clsid_t clsid :
         {crypto::tvs::service::hasher_factory_class, crypto::tvs::service::tvs_service_class,
          crypto::tvs::trusted_root_provider::CLSID_ConfigurableProvider}) {
        ASSERT_EQ(CreateTvsObject(clsid, &record, &object), 0) << clsid;
        object->Release();
    }
    // The configurable provider's settings with their record type id.
    ConfigurableProviderSettings settings;
    RootCertificateEntry entry;
    entry.name = oru::basic_string_t<char>("4820d1");
    entry.classes.push_back(5);
    settings.roots.push_back(entry);
    // The first place holds a number in the shape of a pointer, the type of the record in the
    // second, and must not be used as an object. A number that does not match is refused with
    // wrong_settings_type, although the settings themselves are valid.
    record.caller_objects[0] = reinterpret_cast<oru::IObject*>(std::uintptr_t{0x1234});
    record.caller_objects[1] = reinterpret_cast<oru::IObject*>(&settings);
    EXPECT_EQ(
        CreateTvsObject(crypto::tvs::trusted_root_provider::CLSID_ConfigurableProvider, &record, &object),
        oru::codes::wrong_settings_type);
    record.caller_objects[0] = reinterpret_cast<oru::IObject*>(
        std::uintptr_t{crypto::tvs::trusted_root_provider::configurable_provider_settings_type});
    // The settings are unchanged from the refused call; correcting the type number is enough.
    ASSERT_EQ(
        CreateTvsObject(crypto::tvs::trusted_root_provider::CLSID_ConfigurableProvider, &record, &object), 0);
    oru::objptr_t<ITvsTrustedRootProvider> provider;
    ASSERT_EQ(oru::QueryInterface(object, provider), 0);
    object->Release();
    RootCertificates list;
    ASSERT_EQ(provider->GetTrustedRootCertificates(5, &list), 0);
    EXPECT_EQ(list.size(), 1u);
    // The size of "4820d1", so the provider was built from this record and not from the static
    // settings, which list "3520p1" for class 1.
    EXPECT_EQ(list[0].size(), 481u);
    // The CRL provider's storage as a version-2 caller holds it.
    const auto storage = Storage(Fixture("revocation/good.rdb"));
    oru::CreationParameters crl;
    crl.locator = Locator();
    // The storage goes in the second place, as the settings did above, and the first stays as the
    // record was created.
    crl.caller_objects[1] = storage.get();
    ASSERT_EQ(CreateTvsObject(crypto::tvs::crl_provider::CLSID_CrlProvider, &crl, &object), 0);
    object->Release();
    crl.caller_objects[1] = nullptr;
    // The storage is the one thing this class cannot do without: a null in its place is refused,
    // where the configurable provider accepted a record without settings.
    EXPECT_EQ(CreateTvsObject(crypto::tvs::crl_provider::CLSID_CrlProvider, &crl, &object),
              oru::codes::invalid_argument);
}

} // namespace
} // namespace tvs_test
