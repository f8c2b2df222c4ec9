// The key-value storage of the update components: byte keys and values in "%Data%/key_value_stor.xml",
// the storage's own codes passed on, the file written at Flush and when the locator shuts down, and
// the creation chain through the callback and the process-heap factory.
#include "bridge_fixture.h"
#include "coretechlegacy/key_value_storage.h"

#include "app_core/key_value_storage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace bridge_test;
using app_core::component::IKeyValueStorage;
using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class KeyValueStorageTest : public BridgeTest {
protected:
    void ReleaseHeld() override { storage.reset(); }

    void Open(LocatorOptions options = {}) {
        StartLocator(options);
        storage = Get<IKeyValueStorage>();
        ASSERT_TRUE(storage);
    }
    oru::ResultCode Set(const Bytes& key, const Bytes& value) {
        return storage->SetValue(key.data(), key.data() + key.size(), value.data(),
                                 value.data() + value.size());
    }
    oru::ResultCode Read(const Bytes& key, Bytes& value) {
        oru::types::vector_t<std::uint8_t> out;
        out.assign(value.begin(), value.end());
        const oru::ResultCode rc = storage->GetValue(key.data(), key.data() + key.size(), &out);
        value.assign(out.begin(), out.end());
        return rc;
    }
    oru::ResultCode Remove(const Bytes& key) {
        return storage->RemoveValue(key.data(), key.data() + key.size());
    }
    QString FilePath() const { return DataFolder() + QStringLiteral("/key_value_stor.xml"); }

    oru::objptr_t<IKeyValueStorage> storage;
};

TEST_F(KeyValueStorageTest, ValuesRoundTripAndAMissingKeyLeavesTheOutputAlone) {
    Open();
    Bytes value = B("untouched");
    EXPECT_EQ(Read(B("never"), value), oru::codes::not_found);
    EXPECT_EQ(value, B("untouched"));

    const std::pair<Bytes, Bytes> cases[] = {
        {B("state"), B("one two")},
        {B("empty"), Bytes{}},
        {Bytes{0x01, 0xFF, 0x7F}, Bytes{0x00, 0x80, 0xFF, 0x0A}},
        {B("a key with <xml> & \"quotes\""), B("v")},
    };
    for (const auto& [key, written] : cases) {
        ASSERT_EQ(Set(key, written), 0);
        Bytes read = B("previous content");
        ASSERT_EQ(Read(key, read), 0);
        EXPECT_EQ(read, written);
    }
    // A second write replaces the value.
    ASSERT_EQ(Set(B("state"), B("three")), 0);
    ASSERT_EQ(Read(B("state"), value), 0);
    EXPECT_EQ(value, B("three"));
}

TEST_F(KeyValueStorageTest, RemovalPassesTheStoragesAnswerOn) {
    Open();
    ASSERT_EQ(Set(B("k"), B("v")), 0);
    EXPECT_EQ(Remove(B("k")), 0);
    Bytes value;
    EXPECT_EQ(Read(B("k"), value), oru::codes::not_found);
    // What the XML storage answers for a name it does not hold.
    EXPECT_EQ(Remove(B("k")), oru::codes::not_found);
}

TEST_F(KeyValueStorageTest, WritesReachTheFileAtFlushAndAtShutdown) {
    Open();
    ASSERT_EQ(Set(B("flushed"), B("1")), 0);
    EXPECT_FALSE(QFile::exists(FilePath()));
    ASSERT_EQ(storage->Flush(), 0);
    EXPECT_TRUE(QFile::exists(FilePath()));
    ASSERT_EQ(Set(B("at shutdown"), B("2")), 0);
    Open();
    Bytes value;
    ASSERT_EQ(Read(B("flushed"), value), 0);
    EXPECT_EQ(value, B("1"));
    ASSERT_EQ(Read(B("at shutdown"), value), 0);
    EXPECT_EQ(value, B("2"));
}

// The file is written only when something was set, and at most once: a flush at shutdown after the
// component's own flush, or a run that only reads, leaves it as it is (the same inode).
TEST_F(KeyValueStorageTest, WritesTheFileOnlyWhenSomethingWasSet) {
    const auto inode = [&]() -> ino_t {
        struct stat st {};
        return ::stat(FilePath().toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    };
    Open();
    Bytes value;
    EXPECT_EQ(Read(B("k"), value), oru::codes::not_found);
    Open(); // the first locator shut down: it only read
    EXPECT_FALSE(QFile::exists(FilePath()));

    ASSERT_EQ(Set(B("k"), B("v")), 0);
    ASSERT_EQ(storage->Flush(), 0);
    const ino_t written = inode();
    ASSERT_NE(written, 0u);
    Open(); // shut down after the flush: nothing left to write
    EXPECT_EQ(inode(), written);
    ASSERT_EQ(Read(B("k"), value), 0);
    ASSERT_EQ(Set(B("k"), B("v")), 0); // the same value again
    Open();
    EXPECT_EQ(inode(), written);

    ASSERT_EQ(Remove(B("k")), 0);
    Open();
    EXPECT_NE(inode(), written);
    EXPECT_EQ(Read(B("k"), value), oru::codes::not_found);
}

TEST_F(KeyValueStorageTest, AFailingFlushIsTheStoragesCode) {
    Open();
    ASSERT_EQ(Set(B("k"), B("v")), 0);
    Open({/*setData=*/true, /*readOnly=*/true});
    EXPECT_EQ(Set(B("k"), B("w")), 0);
    EXPECT_EQ(storage->Flush(), oru::codes::access_denied);
}

TEST_F(KeyValueStorageTest, WithoutTheVariableDataTheFileIsInTheCurrentFolder) {
    const CurrentFolder here(folder.path());
    Open({/*setData=*/false});
    ASSERT_EQ(Set(B("k"), B("v")), 0);
    ASSERT_EQ(storage->Flush(), 0);
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/key_value_stor.xml")));
}

TEST_F(KeyValueStorageTest, ReadersAndWritersOnSeveralThreads) {
    Open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                const Bytes key = B("key" + std::to_string(t));
                EXPECT_EQ(Set(key, B(std::to_string(i))), 0);
                Bytes value;
                EXPECT_EQ(Read(key, value), 0);
                EXPECT_EQ(value, B(std::to_string(i)));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

TEST_F(KeyValueStorageTest, TheCallbackMakesOnlyTheStoragesFactory) {
    StartLocator();
    oru::IObjectFactory* factory = reinterpret_cast<oru::IObjectFactory*>(&factory);
    EXPECT_EQ(update_helpers::KeyValueStorageFactoryCallback(Locator(), bridge::clsids::pstorage_provider,
                                                             &factory),
              oru::codes::not_implemented);
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(update_helpers::KeyValueStorageFactoryCallback(Locator(), bridge::clsids::key_value_storage,
                                                             &factory),
              0);

    // A refused interface destroys the new object again.
    const std::int32_t live = oru::ObjectModuleAutoLock::Count();
    void* made = nullptr;
    EXPECT_EQ(factory->CreateInstance(Locator(), oru::IStorage::IID, &made),
              oru::codes::interface_not_supported);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live);
    ASSERT_EQ(factory->CreateInstance(Locator(), 0, &made), 0);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live + 1);
    auto* object = static_cast<IKeyValueStorage*>(made);
    EXPECT_EQ(object->AddRef(), 2);
    object->Release();
    object->Release();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live);

    // A locator without the XML storage: the failure is traced with "Object2Factory".
    RecordingLocator bare;
    EXPECT_EQ(factory->CreateInstance(&bare, IKeyValueStorage::IID, &made),
              oru::codes::interface_not_supported);
    const auto lines = bare.LinesWith("Object2Factory");
    ASSERT_EQ(lines.size(), 1u);
    factory->Release();
}

} // namespace
