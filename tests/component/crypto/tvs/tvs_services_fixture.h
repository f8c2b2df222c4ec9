// The signature services in a real service locator (oru_helpers::SLocImpl, tracing to a file of its
// own), registered as the update framework bridge registers them: a test root provider over the
// generated roots first for ITvsTrustedRootProvider and ITvsTestRootProvider, then the hasher
// factory, the configurable provider with its settings, the CRL provider over a storage in memory and
// the signature service.
#pragma once

#include "rtl/memory_io.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_hasher_factory.h"
#include "tvs/itvs_service.h"
#include "tvs/tvs_configurable_provider.h"
#include "tvs_test_support.h"
#include "tvs_verdict_setup.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace tvs_test {

// Bytes and RootCertificate are distinct container types, so the content is copied byte by byte.
// ToBytes goes the other way, which lets a test compare a returned root with a generated one by
// EXPECT_EQ.
inline crypto::tvs::RootCertificate Certificate(const Bytes& bytes) {
    crypto::tvs::RootCertificate out;
    out.assign(bytes.begin(), bytes.end());
    return out;
}

inline Bytes ToBytes(const crypto::tvs::RootCertificate& bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// AddServices takes its interface ids in the library's own vector type, so the braced list is
// copied over one id at a time.
inline oru::types::vector_t<std::uint32_t> Ids(std::initializer_list<std::uint32_t> ids) {
    oru::types::vector_t<std::uint32_t> out;
    for (auto id : ids)
        out.push_back(id);
    return out;
}

// The bridge's file-based provider as the tests need it: roots and test roots per class.
class TestRootProviderImpl : public ITvsTrustedRootProvider, public ITvsTestRootProvider {
public:
    using interfaces = oru::interface_list<ITvsTrustedRootProvider, ITvsTestRootProvider>;

    // Keyed by class id. A class that is absent and a class with an empty list differ: the first
    // is answered with not_found, the second with success and no roots. RootSelectionTest depends
    // on that difference.
    std::map<std::uint32_t, std::vector<Bytes>> roots;
    // Here an absent class is no error; it is answered with success and an empty list.
    std::map<std::uint32_t, std::vector<Bytes>> test_roots;
    // Handed out along with the test roots, whichever class is asked for.
    std::uint32_t policy = 0;
    oru::ResultCode test_failure = 0;
    // Atomic because a test creates verifiers from four threads over this one provider. The maps
    // have no lock, so they are filled before threads start.
    std::atomic<int> test_calls{0};

    oru::ResultCode GetTrustedRootCertificates(std::uint32_t class_id,
                                               crypto::tvs::RootCertificates* out) override {
        // A lookup with operator[] would insert an empty list for an unknown class, turning
        // not_found into an empty success and writing to the map during what should be a read.
        const auto found = roots.find(class_id);
        if (found == roots.end())
            return oru::codes::not_found;
        *out = List(found->second);
        return 0;
    }
    oru::ResultCode GetTestRootCertificates(std::uint32_t class_id, crypto::tvs::RootCertificates* out,
                                            std::uint32_t* policy_out) override {
        // Counted before the early return, so a call that fails is counted as well.
        ++test_calls;
        if (test_failure)
            return test_failure;
        const auto found = test_roots.find(class_id);
        *out = found == test_roots.end() ? crypto::tvs::RootCertificates() : List(found->second);
        *policy_out = policy;
        return 0;
    }

private:
    static crypto::tvs::RootCertificates List(const std::vector<Bytes>& items) {
        crypto::tvs::RootCertificates list;
        for (const Bytes& b : items)
            list.push_back(Certificate(b));
        return list;
    }
};
using TestRootProvider = oru::Object<TestRootProviderImpl, oru::abi_v2_allocator>;

// A storage serving "tvscrl.rdb" (exactly that name) from bytes in memory.
class MemoryStorageImpl : public storage::IDataStorage {
public:
    using interfaces = oru::interface_list<storage::IDataStorage>;

    explicit MemoryStorageImpl(Bytes bytes)
        : m_bytes(std::move(bytes)) {}

    // A new memory stream is filled at each opening, so two readers do not share a position and
    // one storage object can be offered for several updates.
    oru::ResultCode OpenStream(const char16_t* name, std::uint32_t write, oru::IIO** stream) override {
        // The storage is read-only: opening for writing gets the same access_denied as deleting,
        // renaming and committing below.
        if (write)
            return oru::codes::access_denied;
        if (std::u16string(name) != u"tvscrl.rdb")
            return oru::codes::not_found;
        oru::IIO* io = nullptr;
        oru::ResultCode rc = oru::CreateMemoryIO(nullptr, &io);
        if (oru::Failed(rc))
            return rc;
        std::uint32_t written = 0;
        // Without bytes there is nothing to write, and data() of an empty container may be null.
        // The caller still gets a valid stream of length zero, which the tests use to provoke
        // invalid_size.
        if (!m_bytes.empty())
            io->Write(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()), &written);
        // Writing leaves the position behind the last byte; the reader has to start at the first.
        io->Seek(0, 0, nullptr);
        *stream = io;
        return 0;
    }
    oru::ResultCode DeleteItem(const char16_t*) override { return oru::codes::access_denied; }
    oru::ResultCode RenameItem(const char16_t*, const char16_t*) override {
        return oru::codes::access_denied;
    }
    oru::ResultCode GetItemCount(std::uint32_t*) override { return oru::codes::not_implemented; }
    oru::ResultCode GetItemName(std::uint32_t, oru::basic_string_t<char16_t>*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode Commit() override { return oru::codes::access_denied; }

private:
    Bytes m_bytes;
};
using MemoryStorage = oru::Object<MemoryStorageImpl, oru::abi_v2_allocator>;

inline oru::objptr_t<storage::IDataStorage> Storage(const Bytes& bytes) {
    // New returns an object with one reference and Attach takes that one over without adding
    // another, so the storage goes when the last objptr_t to it does.
    return oru::objptr_t<storage::IDataStorage>::Attach(MemoryStorage::New(nullptr, bytes));
}

// Builds the update description with a single item. The CRL tests vary its name to see which names
// the provider takes as its own.
inline StorageUpdateInfo Naming(const std::u16string& name) {
    StorageUpdateInfo info;
    StorageUpdateItem item;
    item.name = oru::basic_string_t<char16_t>(name.c_str());
    info.items.push_back(std::move(item));
    return info;
}

// What the class factories create, per process (each test case runs in a process of its own).
struct Registered {
    // The creation functions below are template arguments and carry no state of their own, so
    // their inputs are kept in statics. They are read when an object is created, so they must be
    // set before its first lookup.
    static inline crypto::tvs::trusted_root_provider::ConfigurableProviderSettings settings;
    // This reference would outlive the test; the fixture's destructor drops it.
    static inline oru::objptr_t<storage::IDataStorage> storage;
};

// The creation function is part of the type, so one template gives a separate factory class for
// each kind of object.
template <oru::ResultCode (*Create)(oru::IServiceLocator*, oru::IObject**)>
class CreationFactoryImpl : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;
    oru::ResultCode CreateInstance(oru::IServiceLocator* locator, oru::iid_t iid, void** out) override {
        oru::IObject* object = nullptr;
        const oru::ResultCode rc = Create(locator, &object);
        if (oru::Failed(rc))
            return rc;
        // The creation reference is exchanged for one on the requested interface. If the query
        // fails, the Release that follows drops the last reference and the object is destroyed, so
        // its code can simply be returned.
        const oru::ResultCode qi = object->QueryInterface(iid, out);
        object->Release();
        return qi;
    }
};

// Instantiated with a creation function, this has the plain signature AddClassFactory wants. The
// class id is ignored, because the template argument already decides what gets built.
template <oru::ResultCode (*Create)(oru::IServiceLocator*, oru::IObject**)>
oru::ResultCode GetFactory(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out) {
    *out = oru::Object<CreationFactoryImpl<Create>, oru::abi_v2_allocator>::New(nullptr);
    return 0;
}

inline oru::ResultCode CreateProvider(oru::IServiceLocator* locator, oru::IObject** out) {
    return crypto::tvs::trusted_root_provider::CreateConfigurableProvider(locator, &Registered::settings,
                                                                          out);
}
inline oru::ResultCode CreateCrl(oru::IServiceLocator* locator, oru::IObject** out) {
    return crypto::tvs::crl_provider::CreateCrlProvider(locator, Registered::storage.get(), out);
}
inline oru::ResultCode CreateService(oru::IServiceLocator* locator, oru::IObject** out) {
    return crypto::tvs::service::CreateTvsService(locator, out);
}
inline oru::ResultCode CreateHashers(oru::IServiceLocator* locator, oru::IObject** out) {
    return crypto::tvs::service::CreateHasherFactory(locator, out);
}

// The process id separates test processes running side by side, the counter separates fixtures
// within one process. In process 4242 the first name ends in tvs_services_4242_0.log and the next
// in tvs_services_4242_1.log.
inline std::string TracePath() {
    static std::atomic<int> n{0};
    return ::testing::TempDir() + "tvs_services_" + std::to_string(getpid()) + "_" + std::to_string(n++) +
           ".log";
}

// The constructor sets up tracing and the test roots but registers nothing. A test calls Register
// itself, or leaves it out and creates the objects directly, which is how the lookup of a missing
// service is tested.
class ServicesFixture : public ::testing::Test {
protected:
    ServicesFixture()
        : trace_path(TracePath()) {
        oru_helpers::TracerSettings settings;
        // Many tests assert on trace text, so the level is set high before anything under test
        // runs.
        settings.level = 0xFFFFFFFF;
        settings.trace_file = trace_path.c_str();
        locator->SetTracerSettings(&settings);
        // The raw pointer gives tests access to the maps, while roots_ref takes over the single
        // reference from New. Releasing `roots` by hand would therefore be one release too many.
        roots = TestRootProvider::New(nullptr);
        roots_ref = oru::objptr_t<ITvsTrustedRootProvider>::Attach(roots);
        // Every root of class 0 is required by the CRL provider: only "root" has a database.
        roots->roots[0] = {Root("root")};
        roots->roots[1] = {Root("root")};
    }
    ~ServicesFixture() override {
        // The static storage goes first, then the locator, and the trace file is removed once the
        // locator that writes it is gone. Setting TVS_KEEP_TRACE to whatever value, even an empty
        // one, keeps the file for reading after a failure.
        Registered::storage.reset();
        locator.reset();
        if (!getenv("TVS_KEEP_TRACE"))
            std::remove(trace_path.c_str());
    }

    oru::IServiceLocator* Locator() { return locator.get(); }

    // The registrations in the bridge's order; `container` is revocation/<container>.rdb, or none.
    void Register(const std::string& container) {
        // The implementation derives from two interfaces, so the cast names the base through which
        // the object is passed. A failed ASSERT here leaves Register alone, not the calling test,
        // which goes on with the failure recorded.
        ASSERT_EQ(oru_helpers::AddServices(Locator(), 0x27f112ba,
                                           Ids({ITvsTrustedRootProvider::IID, ITvsTestRootProvider::IID}),
                                           static_cast<ITvsTrustedRootProvider*>(roots)),
                  0);
        using namespace crypto::tvs;
        Add(service::hasher_factory_class, ITvsHasherFactory::IID, &GetFactory<CreateHashers>);
        // This offers the same interface as the test provider above; a test reaches it by passing
        // its class id as the key.
        Add(trusted_root_provider::CLSID_ConfigurableProvider, ITvsTrustedRootProvider::IID,
            &GetFactory<CreateProvider>);
        // One built-in root, for class 1. VerifiesThroughTheRegisteredServices relies on this when
        // it expects exactly one root of 470 bytes.
        crypto::tvs::trusted_root_provider::RootCertificateEntry entry;
        entry.name = oru::basic_string_t<char>("3520p1");
        entry.classes.push_back(1);
        // The settings are static, so what an earlier call added is dropped first.
        Registered::settings.roots.clear();
        Registered::settings.roots.push_back(entry);
        // With an empty name no CRL provider is registered and Registered::storage keeps its
        // value. A test that wants its own storage sets it and adds the class itself.
        if (!container.empty()) {
            Registered::storage = Storage(Fixture("revocation/" + container + ".rdb"));
            Add(crl_provider::CLSID_CrlProvider, ITvsCrlProvider::IID, &GetFactory<CreateCrl>);
        }
        Add(service::tvs_service_class, ITvsService::IID, &GetFactory<CreateService>);
    }

    void Add(oru::clsid_t clsid, oru::iid_t iid, oru::GetObjectFactoryFunction factory) {
        ASSERT_EQ(oru_helpers::AddClassFactory(Locator(), clsid, factory), 0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), clsid, Ids({iid})), 0);
    }

    template <class I>
    oru::objptr_t<I> Get(std::uint32_t key = 0) {
        oru::objptr_t<I> out;
        // ASSERT needs a function returning void, so a failed lookup is recorded here and the
        // pointer is returned as it is.
        EXPECT_EQ(oru::GetInterface(Locator(), key, out), 0);
        return out;
    }

    // The file is read from its start at each call, so a test can count lines before and after a
    // step and compare.
    std::vector<std::string> Lines() const {
        std::ifstream in(trace_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Finds the text in whatever this test has traced so far, not just since the last step. Where
    // the moment matters, compare line counts instead.
    bool Traced(const std::string& text) const {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string trace_path;
    // Held by pointer so that the destructor can end the locator before the trace file is removed.
    // It is declared after trace_path, whose characters the tracer settings point to.
    std::unique_ptr<oru::AutoObject<oru_helpers::SLocImpl>> locator =
        std::make_unique<oru::AutoObject<oru_helpers::SLocImpl>>();
    TestRootProviderImpl* roots = nullptr;
    oru::objptr_t<ITvsTrustedRootProvider> roots_ref; // the fixture's reference to `roots`
};

// An object of the verdict fixtures in a memory stream.
inline oru::objptr_t<oru::IIO> Stream(const Bytes& bytes) {
    oru::IIO* io = nullptr;
    EXPECT_EQ(oru::CreateMemoryIO(nullptr, &io), 0);
    std::uint32_t written = 0;
    io->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
    // Back to the start after writing, as the verifier is to read the object from its first byte.
    io->Seek(0, 0, nullptr);
    return oru::objptr_t<oru::IIO>::Attach(io);
}

// VerifyObject's code and, when a result came back, its flags.
inline oru::ResultCode Verify(ITvsSignatureVerifier* verifier, const std::string& fixture,
                              std::uint32_t* flags) {
    const oru::objptr_t<oru::IIO> stream = Stream(Fixture("cms/" + fixture + ".bin"));
    ITvsVerificationResult* result = nullptr;
    const oru::ResultCode rc = verifier->VerifyObject(stream.get(), TvsByteRange{}, &result);
    *flags = 0;
    // Decided by the result and not by the code: a revoked leaf fails with object_is_untrusted and
    // still delivers a result with its flags. The zero set before covers a call without a result,
    // so no flags of an earlier call remain.
    if (result) {
        result->VerificationResultFlags(flags);
        result->Release();
    }
    return rc;
}

} // namespace tvs_test
