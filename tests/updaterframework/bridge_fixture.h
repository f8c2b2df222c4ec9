// A real service locator for the bridge's services: the framework's locator with a tracer that keeps
// every line, the base services of tl_service (XML storage, storage serializer, structure
// meta-information registry) loaded from the module's full path, the extended environment with the
// variable Data set to a temporary folder of the test's own, and the bridge's services registered as
// the update processor registers them.
#pragma once

#include "bridge_services.h"
#include "ireplivo_ext_environment.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/storage.h"
#include "rtl/variant.h"
#include "services/xml_storage_factory.h"
#include "util/module_factory.h"
#include "util/qt_string.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace bridge_test {

inline oru::types::vector_t<std::uint32_t> Ids(std::initializer_list<std::uint32_t> ids) {
    oru::types::vector_t<std::uint32_t> out;
    for (std::uint32_t id : ids)
        out.push_back(id);
    return out;
}

template <std::size_t N>
oru::types::vector_t<std::uint32_t> Ids(const std::uint32_t (&ids)[N]) {
    oru::types::vector_t<std::uint32_t> out;
    for (std::uint32_t id : ids)
        out.push_back(id);
    return out;
}

inline oru::wstring_t W(const char16_t* text) {
    return oru::wstring_t(text);
}

// tl_service's path without ".so", as oru_helpers::AddModuleFactory takes it.
inline oru::wstring_t ModulePath() {
    std::string path = TL_SERVICE_MODULE;
    path.resize(path.size() - 3);
    return oru::wstring_t::from_bytes(path.data(), path.data() + path.size());
}

// The framework's locator with the two tracer operations replaced, as the update processor's locator
// replaces them: every level is traced (unless switched off) and each committed line is kept.
class RecordingLocatorImpl : public oru_helpers::SLocImpl {
public:
    oru::ResultCode CreateTraceRecord(std::uint32_t, char** record, std::uint32_t size) override {
        if (!record)
            return oru::codes::invalid_argument;
        if (!*record && !tracing)
            return oru::codes::not_matched;
        void* block = *record ? std::realloc(*record, size) : std::malloc(size);
        if (!block)
            return oru::codes::out_of_memory;
        *record = static_cast<char*>(block);
        return oru::codes::no_error;
    }
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override {
        if (!record)
            return oru::codes::invalid_argument;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.emplace_back(record, length);
        }
        std::free(record);
        return oru::codes::no_error;
    }

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    // The lines that contain `text`.
    std::vector<std::string> LinesWith(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

    bool tracing = true;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

using RecordingLocator = oru::AutoObject<RecordingLocatorImpl>;

// An XML storage factory that opens every file of tl_service's factory read-only, so that every
// flush fails with 0x80000045 "Access denied".
class ReadOnlyXmlStorageFactory : public oru::IXmlStorageFactory {
public:
    using interfaces = oru::interface_list<oru::IXmlStorageFactory>;

    explicit ReadOnlyXmlStorageFactory(oru::IServiceLocator* locator)
        : m_locator(locator) {}

    oru::ResultCode CreateStorage(const char* root_name, oru::IStorage** out) override {
        return Real()->CreateStorage(root_name, out);
    }
    oru::ResultCode CreateStorageFromFile(const oru::wstring_t& path, std::uint32_t flags,
                                          oru::IStorage** out) override {
        return Real()->CreateStorageFromFile(path, flags | oru::xml_storage_read_only, out);
    }

private:
    oru::objptr_t<oru::IXmlStorageFactory> Real() {
        oru::objptr_t<oru::IXmlStorageFactory> real;
        EXPECT_EQ(oru::GetInterface(m_locator, xml_storage_factory_clsid, real), 0);
        return real;
    }

    static constexpr oru::clsid_t xml_storage_factory_clsid = 0x624d978f;
    oru::IServiceLocator* m_locator; // the locator holds this object
};

// Makes the process's current folder `path` for the scope (tests run as processes of their own).
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& path)
        : m_previous(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(path));
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

struct LocatorOptions {
    bool setData = true;   // the variable Data names the test's data folder
    bool readOnly = false; // every XML file is opened read-only
};

class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance())
            application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
    }
    void TearDown() override {
        ReleaseHeld();
        locator.reset();
    }
    // Releases what a test holds of the locator's services: it must go before the locator does.
    virtual void ReleaseHeld() {}

    QString DataFolder() const { return folder.path() + QStringLiteral("/Data"); }
    QString PstorPath() const { return DataFolder() + QStringLiteral("/pstor.xml"); }

    // A new locator (the previous one is shut down first, as at the end of a run).
    void StartLocator(LocatorOptions options = {}) {
        ReleaseHeld();
        locator.reset();
        locator = std::make_unique<RecordingLocator>();
        RegisterBaseServices(options.readOnly);
        oru::objptr_t<oru::IObject> environment = bridge::NewExtEnvironment(Locator());
        ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::ext_environment,
                                           Ids(bridge::service_iids::ext_environment), environment.get()),
                  0);
        if (options.setData) {
            ASSERT_EQ(Get<IReplivoExtEnvironment>()->SetVariable(W(u"Data"), ToOruString(DataFolder())), 0);
        }
        RegisterBridgeServices();
    }
    void Restart(LocatorOptions options = {}) { StartLocator(options); }

    oru::IServiceLocator* Locator() { return locator.get(); }

    template <class I>
    oru::objptr_t<I> Get(std::uint32_t key = 0, oru::ResultCode* rc = nullptr) {
        oru::objptr_t<I> out;
        const oru::ResultCode result = oru::GetInterface(Locator(), key, out);
        if (rc)
            *rc = result;
        return out;
    }

    // The XML file as a storage of its own (read-only), or null when it does not open.
    oru::objptr_t<oru::IStorage> OpenFile(const QString& path) {
        oru::objptr_t<oru::IXmlStorageFactory> factory = Get<oru::IXmlStorageFactory>(0x624d978f);
        oru::objptr_t<oru::IStorage> root;
        if (!factory || oru::Failed(factory->CreateStorageFromFile(ToOruString(path),
                                                                   oru::xml_storage_read_only, root.put())))
            return {};
        return root;
    }
    // The node at the path of child names, or null.
    static oru::objptr_t<oru::IStorage> Node(oru::objptr_t<oru::IStorage> node,
                                             std::initializer_list<const char*> names) {
        for (const char* name : names) {
            oru::objptr_t<oru::IStorage> child;
            if (!node || oru::Failed(node->OpenNode(name, child.put())))
                return {};
            node = child;
        }
        return node;
    }

    QTemporaryDir folder;
    std::unique_ptr<RecordingLocator> locator;

private:
    void Register(oru::clsid_t clsid, std::initializer_list<std::uint32_t> iids, const char* name) {
        ASSERT_EQ(oru_helpers::AddModuleFactory(Locator(), clsid, ModulePath().c_str()), 0)
            << std::hex << clsid;
        ASSERT_EQ(oru_helpers::AddServices(Locator(), clsid, Ids(iids), nullptr, 0, name), 0)
            << std::hex << clsid;
    }

    void RegisterBaseServices(bool readOnly) {
        if (readOnly) {
            auto* wrapper = oru::Object<ReadOnlyXmlStorageFactory>::New(nullptr, Locator());
            ASSERT_EQ(
                oru_helpers::AddServices(Locator(), 0x7e570002, Ids({oru::IXmlStorageFactory::IID}), wrapper),
                0);
            wrapper->Release();
        }
        Register(0x624d978f, {0x570372fa}, "services.XmlStorageFactory");
        Register(0x79131e29, {0x16fb48d6, 0x7cc64bff}, "services.StorageSerializer");
        Register(0xd7f83506, {0xa53230cb, 0xfe7da4e6, 0x9f0effd8},
                 "oru.services.GlobalStructMetaInfoRegistry");
    }

    // Steps 6, 7 and 14 to 16 of the update processor's construction.
    void RegisterBridgeServices() {
        namespace ids = bridge::service_iids;
        ASSERT_EQ(oru_helpers::AddClassFactory(Locator(), bridge::clsids::pstorage_provider,
                                               &updater_helpers::TestPStorageProviderFactoryCallback),
                  0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::pstorage_provider,
                                           Ids(ids::pstorage_provider)),
                  0);
        ASSERT_EQ(oru_helpers::AddClassFactory(Locator(), bridge::clsids::key_value_storage,
                                               &update_helpers::KeyValueStorageFactoryCallback),
                  0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::key_value_storage,
                                           Ids(ids::key_value_storage)),
                  0);
        ASSERT_EQ(bridge::RegisterBlGlobalsFactory(Locator()), 0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::bl_globals, Ids(ids::bl_globals)), 0);
        ASSERT_EQ(bridge::RegisterTrpcLastUpdateFactory(Locator()), 0);
        ASSERT_EQ(
            oru_helpers::AddServices(Locator(), bridge::clsids::trpc_last_update, Ids(ids::trpc_last_update)),
            0);
        ASSERT_EQ(bridge::RegisterAgreementsFactory(Locator()), 0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::agreements, Ids(ids::agreements)), 0);
    }

    static inline QCoreApplication* application = nullptr;
    static inline int argc = 1;
    static inline char arg0[] = "bridge_tests";
    static inline char* argv[] = {arg0, nullptr};
};

} // namespace bridge_test
