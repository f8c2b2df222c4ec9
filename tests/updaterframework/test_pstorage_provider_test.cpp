// The persistent-storage provider: one file "%Data%/pstor.xml" with a node per client, reached the
// way services reach it (the intercepting view asks it with the service key), its creation callback,
// the fallback to the current folder, and the flush at its last release.
#include "bridge_fixture.h"
#include "test_pstorage_provider.h"

#include "rtl/persistent_storage.h"
#include "rtl/test_pstorage_provider.h"
#include "util/persistent_storage_impl.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace bridge_test;

// The tests ask the provider for a client's storage by its 32-bit key, change it, and then look at
// the XML file on disk to see what was really written. The provider is fetched once and kept in
// the fixture, so a test that wants the final flush has to drop both this reference and the
// locator. StorageOf works on the live provider, while RootNodes opens the file separately and
// sees only what has been flushed. The remaining tests cover the node names, the creation callback
// and the storage wrapper without going through a second run.
class PStorageProviderTest : public BridgeTest {
protected:
    void ReleaseHeld() override { provider.reset(); }

    // Fetches the provider on first use and again after a reset, so the same helper works before
    // and after a restart.
    oru::objptr_t<oru_helpers::ITestPStorageProvider> Provider() {
        if (!provider)
            provider = Get<oru_helpers::ITestPStorageProvider>();
        return provider;
    }
    oru::objptr_t<oru::IPersistentStorage> StorageOf(std::uint32_t key) {
        oru::objptr_t<oru::IPersistentStorage> storage;
        EXPECT_EQ(Provider()->GetPersistentStorage(key, storage.put()), 0);
        return storage;
    }
    std::uint32_t RootNodes() {
        // Reads the file and not the provider's memory. A file that can't be opened fails the test
        // and counts as 0 nodes.
        oru::objptr_t<oru::IStorage> root = OpenFile(PstorPath());
        std::uint32_t count = 0;
        EXPECT_TRUE(root);
        if (root) {
            EXPECT_EQ(root->CountNodes(&count), 0);
        }
        return count;
    }

    oru::objptr_t<oru_helpers::ITestPStorageProvider> provider;
};

TEST(ClientNodeName, IsLowerCaseHexWithoutLeadingZeros) {
    // The cases cover both ends of the range and the padding: 0x0000abcd loses its leading zeros,
    // while 0 must still keep one digit.
    const std::pair<std::uint32_t, const char*> cases[] = {{0x0000abcd, "0xabcd"},
                                                           {0, "0x0"},
                                                           {0xfbec4be4, "0xfbec4be4"},
                                                           {0x10, "0x10"},
                                                           {0xFFFFFFFF, "0xffffffff"}};
    for (const auto& [key, name] : cases)
        EXPECT_STREQ(updater_helpers::ClientNodeName(key).c_str(), name) << std::hex << key;
}

TEST_F(PStorageProviderTest, EachClientGetsOneNodeOfItsOwnThatLastsAcrossRuns) {
    StartLocator();
    oru::objptr_t<oru::IPersistentStorage> first = StorageOf(0xabcd);
    oru::types::variant_t value;
    value.set_uint32(7);
    ASSERT_EQ(first->SetValue("seven", value, nullptr), 0);
    ASSERT_EQ(first->Flush(), 0);
    // A second request finds the node and appends none.
    oru::objptr_t<oru::IPersistentStorage> second = StorageOf(0xabcd);
    oru::types::variant_t read;
    // The variant is set to the expected type before the read, here and in the later reads.
    read.reset(oru::types::vt::uint32);
    ASSERT_EQ(second->GetValue("seven", read, nullptr), 0);
    EXPECT_EQ(read.as_uint32(), 7u);
    // Asking for a storage is enough to create its node; no value has to be set. Key 0 is an
    // ordinary client with the node "0x0".
    StorageOf(0);
    // The test's own storage references go before the restart, so they don't carry objects of the
    // old run into the new one.
    first.reset();
    second.reset();
    Restart();
    // Three requests, but only two different keys, so two nodes.
    EXPECT_EQ(RootNodes(), 2u);
    EXPECT_TRUE(Node(OpenFile(PstorPath()), {"0xabcd"}));
    EXPECT_TRUE(Node(OpenFile(PstorPath()), {"0x0"}));
    // The next run finds the node again.
    read.reset(oru::types::vt::uint32);
    EXPECT_EQ(StorageOf(0xabcd)->GetValue("seven", read, nullptr), 0);
    EXPECT_EQ(read.as_uint32(), 7u);
    // Reading in the second run found the existing node; a newly appended one would make the count
    // 3.
    EXPECT_EQ(RootNodes(), 2u);
}

TEST_F(PStorageProviderTest, TheLastReleaseFlushesAlsoWhenNothingChanged) {
    StartLocator();
    StorageOf(0x39967339);
    // Creating the node writes nothing yet, so the file found below can only come from the
    // release.
    EXPECT_FALSE(QFile::exists(PstorPath()));
    // Both holders must let go, the fixture's reference and the locator, before the provider sees
    // its last release. No Flush is called and no value is set here.
    provider.reset();
    locator.reset();
    ASSERT_TRUE(QFile::exists(PstorPath()));
    StartLocator();
    EXPECT_EQ(RootNodes(), 1u);
}

TEST_F(PStorageProviderTest, WithoutTheVariableDataTheFileIsInTheCurrentFolder) {
    // Stays in scope to the end of the test, because the file is written only at the last release
    // and the folder must still be the current one then.
    const CurrentFolder here(folder.path());
    StartLocator({/*setData=*/false});
    StorageOf(1);
    provider.reset();
    locator.reset();
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/pstor.xml")));
    // Nothing may be written to the usual place as well.
    EXPECT_FALSE(QFile::exists(PstorPath()));
}

TEST_F(PStorageProviderTest, AServiceAsksItsLocatorAndGetsTheNodeOfItsKey) {
    // The agreements record asks its locator for oru::IPersistentStorage; its node is its class id.
    StartLocator();
    // The returned object is dropped at once. Creating the service is enough for it to request its
    // storage and so leave a node in the file.
    ASSERT_TRUE(Get<oru::IObject>(bridge::clsids::agreements));
    Restart();
    EXPECT_TRUE(Node(OpenFile(PstorPath()), {"0xadf6687e"}));
}

TEST_F(PStorageProviderTest, TheCallbackMakesOnlyTheProvidersFactory) {
    StartLocator();
    // The pointer starts as a non-null dummy, its own address, which is never dereferenced. The
    // null check after the call therefore proves that the callback clears it when it refuses a
    // foreign class id.
    oru::IObjectFactory* factory = reinterpret_cast<oru::IObjectFactory*>(&factory);
    EXPECT_EQ(updater_helpers::TestPStorageProviderFactoryCallback(Locator(), 0x1c756245, &factory),
              oru::codes::not_implemented);
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(updater_helpers::TestPStorageProviderFactoryCallback(
                  Locator(), bridge::clsids::pstorage_provider, &factory),
              0);
    ASSERT_TRUE(factory);
    void* made = nullptr;
    // The factory is valid, but the object it makes doesn't offer this interface.
    EXPECT_EQ(factory->CreateInstance(Locator(), oru::IStorage::IID, &made),
              oru::codes::interface_not_supported);
    ASSERT_EQ(factory->CreateInstance(Locator(), oru_helpers::ITestPStorageProvider::IID, &made), 0);
    auto* made_provider = static_cast<oru_helpers::ITestPStorageProvider*>(made);
    // The caller holds the only reference.
    EXPECT_EQ(made_provider->AddRef(), 2);
    // Two releases: one for the AddRef just above, one for the reference that CreateInstance
    // handed out. The factory has its own reference and is released separately.
    made_provider->Release();
    made_provider->Release();
    factory->Release();
}

TEST_F(PStorageProviderTest, NoXmlStorageFactoryMeansNoProviderAndNoStorageForServices) {
    // A bare locator in place of StartLocator, with only the provider's class registered, so the
    // XML storage factory it depends on can't be found.
    locator = std::make_unique<RecordingLocator>();
    ASSERT_EQ(oru_helpers::AddClassFactory(Locator(), bridge::clsids::pstorage_provider,
                                           &updater_helpers::TestPStorageProviderFactoryCallback),
              0);
    ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::pstorage_provider,
                                       Ids(bridge::service_iids::pstorage_provider)),
              0);
    oru::ResultCode rc = 0;
    EXPECT_FALSE(Get<oru_helpers::ITestPStorageProvider>(0, &rc));
    EXPECT_TRUE(oru::Failed(rc));
}

TEST_F(PStorageProviderTest, TheWrapperPassesEveryOperationToItsNode) {
    StartLocator();
    oru::objptr_t<oru::IPersistentStorage> storage = StorageOf(5);
    void* answer = nullptr;
    // Interface id 0 is accepted alongside the two real ones, and all three must lead to the same
    // object.
    for (oru::iid_t iid : {0u, oru::IPersistentStorage::IID, oru::IStorage::IID}) {
        ASSERT_EQ(storage->QueryInterface(iid, &answer), 0) << std::hex << iid;
        EXPECT_EQ(static_cast<oru::IStorage*>(static_cast<oru::IPersistentStorage*>(answer)),
                  static_cast<oru::IStorage*>(storage.get()));
        // Each successful query adds a reference, which is given back here before the next round
        // reuses the pointer.
        static_cast<oru::IPersistentStorage*>(answer)->Release();
    }
    EXPECT_EQ(storage->QueryInterface(oru::IXmlStorageFactory::IID, &answer),
              oru::codes::interface_not_supported);

    oru::objptr_t<oru::IStorage> child;
    ASSERT_EQ(storage->CreateNode("child", child.put()), 0);
    oru::types::variant_t value;
    value.set_uint32(3);
    ASSERT_EQ(storage->SetValue("v", value, nullptr), 0);
    std::uint32_t count = 0;
    EXPECT_EQ(storage->CountNodes(&count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(storage->CountValues(&count), 0);
    EXPECT_EQ(count, 1u);
    char name[16];
    // The size is passed by pointer and tells the call how large the buffer is, so it is set again
    // before each of the following calls.
    std::uint32_t size = sizeof name;
    EXPECT_EQ(storage->GetName(name, &size), 0);
    // The wrapper answers with the name of its client node, so key 5 gives "0x5".
    EXPECT_STREQ(name, "0x5");
    size = sizeof name;
    EXPECT_EQ(storage->GetNodeName(0, name, &size), 0);
    EXPECT_STREQ(name, "child");
    size = sizeof name;
    EXPECT_EQ(storage->GetValueName(0, name, &size), 0);
    EXPECT_STREQ(name, "v");
    oru::objptr_t<oru::IStorage> again;
    EXPECT_EQ(storage->OpenNodeByIndex(0, again.put()), 0);
    EXPECT_EQ(storage->OpenNode("child", again.put()), 0);
    EXPECT_EQ(storage->OpenNode("none", again.put()), oru::codes::not_found);
    oru::types::variant_t read;
    read.reset(oru::types::vt::uint32);
    EXPECT_EQ(storage->GetValueByIndex(0, read, nullptr), 0);
    EXPECT_EQ(read.as_uint32(), 3u);
    EXPECT_EQ(storage->RemoveNode("child"), 0);
    EXPECT_EQ(storage->CountNodes(&count), 0);
    // The count held 1 before, so 0 shows both that the node is gone and that the call wrote its
    // answer.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(storage->Flush(), 0);
}

TEST(CreatePersistentStorage, RefusesANullNodeOrOutPointer) {
    // Must still be null after the refusal, so the caller has nothing to release.
    oru::IPersistentStorage* out = nullptr;
    EXPECT_EQ(updater_helpers::CreatePersistentStorage(nullptr, nullptr, &out), oru::codes::invalid_argument);
    EXPECT_EQ(out, nullptr);
}

} // namespace
