// The published state's files in the data folder: one per destination and index, written whole, never
// through a link, and the records of earlier engines moved out of the key-value storage.
#include "state_store.h"

#include "engine_harness.h"

#include "app_core/key_value_storage.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using updater_engine::Digest;
using updater_engine::PublishedState;
using updater_engine::StateStore;

Digest DigestOf(const std::string& bytes) {
    return updater_engine::DigestOf(engine_test::TestHashers(), bytes.data(), bytes.size()).value();
}

PublishedState State(std::int64_t published, const std::string& file) {
    PublishedState state;
    state.published = published;
    state.index_digest = DigestOf("index " + std::to_string(published));
    state.files[file] = {{3, 7, 11, 13, 17}, DigestOf(file)};
    return state;
}

// A key-value storage over a map that counts its flushes.
class CountingStorage : public app_core::component::IKeyValueStorage {
public:
    using interfaces = oru::interface_list<app_core::component::IKeyValueStorage>;
    oru::ResultCode GetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                             oru::types::vector_t<std::uint8_t>* value) override {
        const auto it = values.find(std::string(key_first, key_last));
        if (it == values.end())
            return oru::codes::not_found;
        value->assign(it->second.begin(), it->second.end());
        return oru::codes::no_error;
    }
    oru::ResultCode SetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                             const std::uint8_t* value_first, const std::uint8_t* value_last) override {
        values[std::string(key_first, key_last)].assign(value_first, value_last);
        return oru::codes::no_error;
    }
    oru::ResultCode RemoveValue(const std::uint8_t* key_first, const std::uint8_t* key_last) override {
        return values.erase(std::string(key_first, key_last)) ? oru::codes::no_error : oru::codes::not_found;
    }
    oru::ResultCode Flush() override {
        ++flushes;
        return oru::codes::no_error;
    }

    std::map<std::string, std::vector<std::uint8_t>> values;
    int flushes = 0;

protected:
    ~CountingStorage() = default;
};

class StateFiles : public ::testing::Test {
protected:
    std::string Data() const { return dir.path().toStdString() + "/data"; }
    std::string Folder() const { return Data() + "/replivo-state"; }
    // The names in the state folder.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, content] : engine_test::Tree(Folder()))
            names.push_back(name);
        return names;
    }
    StateStore Store(app_core::component::IKeyValueStorage* storage = nullptr) const {
        return StateStore(Data(), &engine_test::TestHashers(), storage);
    }
    static ino_t Inode(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    QTemporaryDir dir;
};

TEST_F(StateFiles, KeepsEachDestinationAndIndexInAFileOfItsOwnWrittenWhole) {
    StateStore store = Store();
    ASSERT_TRUE(store.Keeps());
    EXPECT_EQ(store.Load("/d", "index/a.xml"), PublishedState());
    ASSERT_TRUE(store.Save("/d", "index/a.xml", State(1000, "a.bin")));
    ASSERT_TRUE(store.Save("/d", "index/b.xml", State(2000, "b.bin")));
    ASSERT_TRUE(store.Save("/e", "index/a.xml", State(3000, "c.bin")));
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& name : names)
        EXPECT_EQ(name.size(), 64u + 6u) << name; // a digest and ".state", nothing left beside
    EXPECT_EQ(Store().Load("/d", "index/a.xml"), State(1000, "a.bin"));
    EXPECT_EQ(Store().Load("/d", "index/b.xml"), State(2000, "b.bin"));
    EXPECT_EQ(Store().Load("/e", "index/a.xml"), State(3000, "c.bin"));

    // A new state replaces the file whole (a new file under the name), and a part file that a killed
    // write left goes with the next write.
    std::string file; // the one of key "/d" LF "index/a.xml"
    for (const std::string& name : Names()) {
        const std::string text = engine_test::ReadFile(Folder() + "/" + name);
        if (updater_engine::DecodeStateFile("/d\nindex/a.xml",
                                            std::vector<std::uint8_t>(text.begin(), text.end())))
            file = Folder() + "/" + name;
    }
    ASSERT_FALSE(file.empty());
    engine_test::WriteFile(file + ".part", "half a state");
    EXPECT_EQ(Store().Load("/d", "index/a.xml"), State(1000, "a.bin"));
    const ino_t before = Inode(file);
    ASSERT_TRUE(store.Save("/d", "index/a.xml", State(1001, "a.bin")));
    EXPECT_NE(Inode(file), before);
    EXPECT_EQ(Inode(file + ".part"), 0u);
    EXPECT_EQ(Store().Load("/d", "index/a.xml"), State(1001, "a.bin"));

    // What does not read as this key's state counts as none.
    const std::string whole = engine_test::ReadFile(file);
    engine_test::WriteFile(file, whole.substr(0, whole.size() - 1));
    EXPECT_EQ(Store().Load("/d", "index/a.xml"), PublishedState());
    const std::vector<std::uint8_t> other = updater_engine::EncodeStateFile("/d\nindex/b.xml", State(9, "x"));
    engine_test::WriteFile(file, std::string(other.begin(), other.end()));
    EXPECT_EQ(Store().Load("/d", "index/a.xml"), PublishedState());

    // No data folder, or no hasher: nothing is kept.
    StateStore none(std::nullopt, &engine_test::TestHashers(), nullptr);
    EXPECT_FALSE(none.Keeps());
    EXPECT_FALSE(none.Save("/d", "index/a.xml", State(1, "a")));
}

TEST_F(StateFiles, FollowsNoLink) {
    const std::string outside = dir.path().toStdString() + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Data().c_str(), 0755), 0);

    // The state folder a link: nothing is kept, nothing is written where it points.
    ASSERT_EQ(::symlink(outside.c_str(), Folder().c_str()), 0);
    StateStore linked = Store();
    EXPECT_FALSE(linked.Keeps());
    EXPECT_FALSE(linked.Save("/d", "index/a.xml", State(1000, "a.bin")));
    EXPECT_TRUE(engine_test::Tree(outside).empty());
    ASSERT_EQ(::unlink(Folder().c_str()), 0);

    // A state file's name a link to a good state file elsewhere: it is not read, and a write replaces
    // the link itself.
    StateStore store = Store();
    ASSERT_TRUE(store.Save("/d", "index/a.xml", State(1000, "a.bin")));
    const std::string name = Names().at(0);
    ASSERT_EQ(::rename((Folder() + "/" + name).c_str(), (outside + "/kept").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/kept").c_str(), (Folder() + "/" + name).c_str()), 0);
    const std::string kept = engine_test::ReadFile(outside + "/kept");
    EXPECT_EQ(store.Load("/d", "index/a.xml"), PublishedState());
    ASSERT_TRUE(store.Save("/d", "index/a.xml", State(2000, "a.bin")));
    struct stat st {};
    ASSERT_EQ(::lstat((Folder() + "/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(engine_test::ReadFile(outside + "/kept"), kept);
    EXPECT_EQ(store.Load("/d", "index/a.xml"), State(2000, "a.bin"));
}

// An earlier engine's record (either layout) is read once: written to its file, then removed from the
// key-value storage, which is flushed once for the run.
TEST_F(StateFiles, MovesAnEarlierEnginesRecordsOutOfTheKeyValueStorage) {
    const auto storage = oru::objptr_t<CountingStorage>::Attach(oru::Object<CountingStorage>::New(nullptr));
    const PublishedState timed = State(1000, "a.bin");
    storage->values[updater_engine::StateKey("/d", "index/a.xml")] = updater_engine::EncodeState(timed);
    PublishedState untimed = State(0, "b.bin");
    untimed.published.reset();
    untimed.index_digest = {};
    std::vector<std::uint8_t> rps1 = {'R', 'P', 'S', '1'};
    const std::vector<std::uint8_t> rps2 = updater_engine::EncodeState(untimed);
    rps1.insert(rps1.end(), rps2.begin() + 4 + 1 + 8 + 32, rps2.end());
    storage->values[updater_engine::StateKey("/d", "index/b.xml")] = rps1;
    storage->values["another component's value"] = {1, 2, 3};

    StateStore store = Store(storage.get());
    EXPECT_EQ(store.Load("/d", "index/a.xml"), timed);
    EXPECT_EQ(store.Load("/d", "index/b.xml"), untimed);
    EXPECT_EQ(storage->values.size(), 1u); // only what is not the engine's stays
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_EQ(storage->flushes, 0);
    store.Finish();
    EXPECT_EQ(storage->flushes, 1);
    EXPECT_EQ(Store().Load("/d", "index/a.xml"), timed); // from its file now

    // A record left beside its file (a move that a kill cut short) only goes: the file is newer.
    storage->values[updater_engine::StateKey("/d", "index/a.xml")] =
        updater_engine::EncodeState(State(5, "old"));
    StateStore next = Store(storage.get());
    EXPECT_EQ(next.Load("/d", "index/a.xml"), timed);
    EXPECT_EQ(storage->values.size(), 1u);
    next.Finish();
    EXPECT_EQ(storage->flushes, 2);
    StateStore idle = Store(storage.get());
    EXPECT_EQ(idle.Load("/d", "index/a.xml"), timed);
    idle.Finish();
    EXPECT_EQ(storage->flushes, 2); // nothing moved: the storage is not written

    // When the file cannot be written, the record stays where it was.
    storage->values[updater_engine::StateKey("/d", "index/c.xml")] = updater_engine::EncodeState(timed);
    if (!engine_test::MakeUnchangeable(Folder()))
        GTEST_SKIP() << "the file system cannot make a folder read-only";
    StateStore refused = Store(storage.get());
    EXPECT_EQ(refused.Load("/d", "index/c.xml"), timed);
    engine_test::MakeChangeable(Folder());
    EXPECT_EQ(storage->values.count(updater_engine::StateKey("/d", "index/c.xml")), 1u);
}

} // namespace
