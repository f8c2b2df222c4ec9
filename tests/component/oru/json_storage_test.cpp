/*
 * Checks the storage interface that lays nodes and values over a JSON document in a stream. The
 * factory makes a storage for an empty document or loads one from a stream; nodes opened from it
 * are handles into the same document, and Flush on the storage or on a handle writes the whole
 * document back. Most expectations therefore read the stream's bytes after a flush. The fixture
 * counts live objects around each test, so every raw pointer a test receives has to be attached or
 * released.
 */
#include "rtl/memory_io.h"
#include "rtl/objptr.h"
#include "rtl/variant.h"
#include "serialization/json_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace oru;
using types::variant_t;
namespace vt = types::vt;

// Goes back to the start after writing, because a load reads from the current position and would
// otherwise find the end.
objptr_t<detail::MemoryIO> Stream(const std::string& text = "") {
    detail::MemoryIO* raw = nullptr;
    EXPECT_EQ(detail::CreateMemoryIO(nullptr, &raw), 0);
    auto stream = objptr_t<detail::MemoryIO>::Attach(raw);
    std::uint32_t written = 0;
    EXPECT_EQ(stream->Write(text.data(), static_cast<std::uint32_t>(text.size()), &written), 0);
    EXPECT_EQ(stream->Seek(seek_begin, 0, nullptr), 0);
    return stream;
}

std::string Text(detail::MemoryIO& stream) {
    const auto& c = stream.Content();
    return std::string(c.begin(), c.end());
}

variant_t Uint(std::uint32_t v) {
    variant_t value;
    value.set_uint32(v);
    return value;
}

class JsonStorage : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the factory exists, so TearDown can expect exactly this number once
        // everything made since then is gone.
        live = ObjectModuleAutoLock::Count();
        factory = objptr_t<json::IStorageFactory>::Attach(json::CreateStorageFactory());
        ASSERT_EQ(QueryInterface(factory.get(), factory2), 0);
    }
    // Runs after the test body has returned and its local pointers have let go; the fixture's own
    // two must be reset before counting.
    void TearDown() override {
        factory.reset();
        factory2.reset();
        EXPECT_EQ(ObjectModuleAutoLock::Count(), live); // every storage, handle and stream was released
    }
    objptr_t<IStorage> Create(IIO* stream, const json::StorageOptions* options = nullptr) {
        IStorage* storage = nullptr;
        EXPECT_EQ(factory->Create(stream, options, &storage), 0);
        return objptr_t<IStorage>::Attach(storage);
    }
    // Parsing happens within the call, which is why the errors of a malformed text come back from
    // Load and the local stream can be let go on return.
    objptr_t<IStorage> Load(const std::string& text, bool read_only = true) {
        auto stream = Stream(text);
        IStorage* storage = nullptr;
        EXPECT_EQ(factory->Load(stream.get(), read_only, nullptr, &storage), 0) << text;
        return objptr_t<IStorage>::Attach(storage);
    }
    static std::string Flushed(IStorage& storage, detail::MemoryIO& stream) {
        EXPECT_EQ(storage.Flush(), 0);
        return Text(stream);
    }

    std::int32_t live = 0;
    objptr_t<json::IStorageFactory> factory;
    objptr_t<json::IStorageFactory2> factory2;
};

// A new storage is neither array nor object until its first name. Four digits make it an array, so
// "0001" sets position 1 behind a null; "001" has only three digits and "abcd" has no digits, so
// both become member names.
TEST_F(JsonStorage, TheFirstNameChoosesArrayOrObject) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"0001", "[\n  null,\n  5\n]"},
        {"001", "{\n  \"001\": 5\n}"},
        {"abcd", "{\n  \"abcd\": 5\n}"},
    };
    for (const auto& c : cases) {
        auto stream = Stream();
        auto storage = Create(stream.get());
        ASSERT_EQ(storage->SetValue(c.name, Uint(5), nullptr), 0) << c.name;
        EXPECT_EQ(Flushed(*storage, *stream), c.text) << c.name;
    }
    auto stream = Stream();
    auto storage = Create(stream.get());
    EXPECT_EQ(storage->SetValue("", Uint(5), nullptr), codes::invalid_argument);
    IStorage* node = nullptr;
    EXPECT_EQ(storage->CreateNode("", &node), codes::invalid_argument);
}

TEST_F(JsonStorage, HugeIndexesAreRefusedWithoutTakingMemory) {
    auto stream = Stream();
    auto storage = Create(stream.get());
    // Makes the document an array, so the long names below are taken as indexes and not as member
    // names.
    ASSERT_EQ(storage->SetValue("0000", Uint(1), nullptr), 0);
    EXPECT_EQ(storage->SetValue("99999999999999999999999999", Uint(2), nullptr), codes::invalid_argument);
    IStorage* node = nullptr;
    EXPECT_EQ(storage->CreateNode("4294967295", &node), codes::invalid_argument);
    variant_t value;
    EXPECT_EQ(storage->GetValue("99999999999999999999999999", value, nullptr), codes::not_found);
    std::uint32_t count = 0;
    ASSERT_EQ(storage->CountValues(&count), 0);
    EXPECT_EQ(count, 1u);
}

// A skipped value still reports success, so the caller cannot tell it from a stored one; the
// flushed text shows the difference. Nothing has been added then, and the untouched storage is
// written as an empty object.
TEST_F(JsonStorage, SkipsUniqueIdOnlyWhenAsked) {
    for (const bool skip : {true, false}) {
        json::StorageOptions options;
        options.skip_unique_id = skip;
        options.first = options.second = -1;
        auto stream = Stream();
        auto storage = Create(stream.get(), &options);
        EXPECT_EQ(storage->SetValue("unique_id", Uint(7), nullptr), 0);
        EXPECT_EQ(Flushed(*storage, *stream), skip ? "{}" : R"({"unique_id":7})");
    }
}

// A document must be an object or an array: a single value, null included, parses but is refused
// with unexpected. Errors of the reader come through unchanged, and text after the closing bracket
// is ignored.
TEST_F(JsonStorage, LoadsOnlyContainers) {
    const struct {
        const char* text;
        ResultCode code;
    } cases[] = {
        {"5", codes::unexpected},        {"\"x\"", codes::unexpected},
        {"null", codes::unexpected},     {"[1", codes::invalid_state},
        {"{\"a\" 1}", codes::not_found}, {"", codes::invalid_state},
        {"{\"a\":1} trailing", 0},       {"[]", 0},
    };
    for (const auto& c : cases) {
        auto stream = Stream(c.text);
        IStorage* storage = nullptr;
        EXPECT_EQ(factory->Load(stream.get(), true, nullptr, &storage), c.code) << c.text;
        // The raw pointer holds a reference, which would show up in TearDown's count if it were
        // kept.
        if (c.code == 0)
            storage->Release();
        else
            EXPECT_EQ(storage, nullptr);
    }
}

TEST_F(JsonStorage, RefusesNullArguments) {
    auto stream = Stream("{}");
    IStorage* storage = nullptr;
    EXPECT_EQ(factory->Create(nullptr, nullptr, &storage), codes::invalid_argument);
    EXPECT_EQ(factory->Create(stream.get(), nullptr, nullptr), codes::invalid_argument);
    EXPECT_EQ(factory2->Load(nullptr, true, nullptr, false, &storage), codes::invalid_argument);
    EXPECT_EQ(factory2->Load(stream.get(), true, nullptr, false, nullptr), codes::invalid_argument);
    auto loaded = Load("{}");
    variant_t value;
    EXPECT_EQ(loaded->CreateNode(nullptr, &storage), codes::invalid_argument);
    EXPECT_EQ(loaded->OpenNode("a", nullptr), codes::invalid_argument);
    EXPECT_EQ(loaded->SetValue(nullptr, value, nullptr), codes::invalid_argument);
    EXPECT_EQ(loaded->GetValue(nullptr, value, nullptr), codes::invalid_argument);
    EXPECT_EQ(loaded->CountNodes(nullptr), codes::invalid_argument);
    // The missing size is the error here; a null buffer together with a size asks for the length.
    EXPECT_EQ(loaded->GetName(nullptr, nullptr), codes::invalid_argument);
}

TEST_F(JsonStorage, AReadOnlyStorageHasNoStreamToFlush) {
    auto storage = Load(R"({"a":1})");
    // Read-only concerns the stream: the document in memory still takes changes, and just the
    // flush is refused.
    ASSERT_EQ(storage->SetValue("b", Uint(2), nullptr), 0);
    EXPECT_EQ(storage->Flush(), codes::invalid_state);
}

// The size goes in as the room in the buffer and comes out in two ways. A query or a buffer that
// is too small gives the room needed with the terminator, 5 for "abcd"; a successful call gives
// the length without it, 4.
TEST_F(JsonStorage, NamesFollowTheSizeProtocol) {
    auto storage = Load(R"({"abcd":{},"v":1})");
    IStorage* raw = nullptr;
    ASSERT_EQ(storage->OpenNode("abcd", &raw), 0);
    objptr_t<IStorage> node = objptr_t<IStorage>::Attach(raw);
    char buffer[8] = {};
    std::uint32_t size = 0;
    EXPECT_EQ(node->GetName(nullptr, &size), 0);
    EXPECT_EQ(size, 5u);
    // Room for the four letters but not for the terminator.
    size = 4;
    EXPECT_EQ(node->GetName(buffer, &size), codes::buffer_too_small);
    EXPECT_EQ(size, 5u);
    size = 5;
    EXPECT_EQ(node->GetName(buffer, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(buffer, "abcd");
    size = sizeof buffer;
    EXPECT_EQ(storage->GetName(buffer, &size), 0); // the storage's own name is empty
    EXPECT_EQ(size, 0u);
    size = sizeof buffer;
    EXPECT_EQ(storage->GetValueName(0, buffer, &size), 0);
    EXPECT_STREQ(buffer, "v");
    // "v" is a value and is not counted among the nodes, so index 1 does not exist.
    EXPECT_EQ(storage->GetNodeName(1, buffer, &size), codes::not_found);
}

TEST_F(JsonStorage, ReadsATestRootHolderByNameAndIndex) {
    auto storage = Load(R"({"version":{"major":1,"minor":2},"build-date":{"year":2024,"month":-1},
                           "test-root-certificates":["QUJD","REVG"]})");
    IStorage* raw = nullptr;
    ASSERT_EQ(storage->OpenNode("version", &raw), 0);
    auto version = objptr_t<IStorage>::Attach(raw);
    variant_t major;
    ASSERT_EQ(version->GetValue("major", major, nullptr), 0);
    // A bare number without a sign comes back as an unsigned value; the month below shows that a
    // negative one keeps its sign.
    EXPECT_EQ(major.type(), vt::uint32);
    std::uint32_t number = 0;
    major.to_uint32(number);
    EXPECT_EQ(number, 1u);

    ASSERT_EQ(storage->OpenNode("build-date", &raw), 0);
    auto date = objptr_t<IStorage>::Attach(raw);
    variant_t month;
    ASSERT_EQ(date->GetValue("month", month, nullptr), 0);
    std::int32_t signed_month = 0;
    month.to_int32(signed_month);
    EXPECT_EQ(signed_month, -1);

    ASSERT_EQ(storage->OpenNode("test-root-certificates", &raw), 0);
    auto certificates = objptr_t<IStorage>::Attach(raw);
    std::uint32_t count = 0;
    ASSERT_EQ(certificates->CountValues(&count), 0);
    EXPECT_EQ(count, 2u);
    variant_t text;
    ASSERT_EQ(certificates->GetValueByIndex(1, text, nullptr), 0);
    wstring_t wide;
    text.to_string(wide);
    EXPECT_EQ(std::u16string(wide.data(), wide.size()), u"REVG");
    variant_t missing;
    EXPECT_EQ(certificates->GetValueByIndex(2, missing, nullptr), codes::not_found);
    // Reading a name of the other kind looks the same as a missing name, while writing to it gives
    // invalid_type.
    EXPECT_EQ(storage->GetValue("version", missing, nullptr), codes::not_found); // a node, not a value
}

TEST_F(JsonStorage, OpensAndCreatesNodes) {
    auto stream = Stream();
    auto storage = Create(stream.get());
    IStorage* raw = nullptr;
    // The new node is null in the document until its first name decides what it is; "0002" below
    // turns it into an array of three elements.
    ASSERT_EQ(storage->CreateNode("list", &raw), 0);
    auto list = objptr_t<IStorage>::Attach(raw);
    ASSERT_EQ(list->CreateNode("0002", &raw), 0);
    auto element = objptr_t<IStorage>::Attach(raw);
    ASSERT_EQ(element->SetValue("x", Uint(1), nullptr), 0);
    // The value set on the element has filled its place, so the index is now occupied.
    EXPECT_EQ(list->CreateNode("0002", &raw), codes::already_done);
    ASSERT_EQ(storage->CreateNode("list", &raw), 0); // objects keep duplicate names
    // This second "list" never gets a name of its own, so it stays null and is written that way
    // below.
    raw->Release();

    std::uint32_t count = 0;
    ASSERT_EQ(list->CountNodes(&count), 0);
    EXPECT_EQ(count, 3u);                         // two nulls and the object
    ASSERT_EQ(list->OpenNodeByIndex(0, &raw), 0); // a null opens as an empty node
    auto empty = objptr_t<IStorage>::Attach(raw);
    ASSERT_EQ(empty->CountValues(&count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(empty->OpenNodeByIndex(0, &raw), codes::not_found);
    ASSERT_EQ(list->OpenNodeByIndex(2, &raw), 0);
    auto third = objptr_t<IStorage>::Attach(raw);
    char name[8];
    std::uint32_t size = sizeof name;
    // The name of an array element is its position in four digits.
    ASSERT_EQ(third->GetName(name, &size), 0);
    EXPECT_STREQ(name, "0002");
    EXPECT_EQ(storage->OpenNode("missing", &raw), codes::not_found);

    EXPECT_EQ(Flushed(*storage, *stream), "{\n  \"list\": [\n        null,\n        null,\n        {\n"
                                          "          \"x\": 1\n        }\n      ],\n  \"list\": null\n}");
    EXPECT_EQ(element->Flush(), 0); // a handle flushes its storage
}

// A JSON null counts as a node: SetValue refuses to overwrite it, but RemoveNode takes it away. An
// empty variant means removal, hence not_found for a missing name and not a new member.
TEST_F(JsonStorage, RemovesAndReplacesByKind) {
    auto stream = Stream(R"({"node":{},"value":1,"null":null})");
    IStorage* raw = nullptr;
    ASSERT_EQ(factory->Load(stream.get(), false, nullptr, &raw), 0);
    auto storage = objptr_t<IStorage>::Attach(raw);
    EXPECT_EQ(storage->RemoveNode("value"), codes::invalid_type);
    EXPECT_EQ(storage->RemoveNode("missing"), codes::not_found);
    EXPECT_EQ(storage->SetValue("node", Uint(1), nullptr), codes::invalid_type);
    EXPECT_EQ(storage->SetValue("null", Uint(1), nullptr), codes::invalid_type);
    EXPECT_EQ(storage->SetValue("missing", variant_t(), nullptr), codes::not_found);
    ASSERT_EQ(storage->SetValue("value", Uint(2), nullptr), 0);
    variant_t object;
    // The variant has the object type but holds no object. Both attempts to store it fail, and the
    // flush below shows that "value" kept its 2 and "other" was not created.
    object.set_object(nullptr);
    EXPECT_EQ(storage->SetValue("value", object, nullptr), codes::not_initialized);
    EXPECT_EQ(storage->SetValue("other", object, nullptr), codes::not_initialized);
    ASSERT_EQ(storage->RemoveNode("null"), 0);
    EXPECT_EQ(Flushed(*storage, *stream), "{\n  \"node\": {\n\n      },\n  \"value\": 2\n}");
    ASSERT_EQ(storage->SetValue("value", variant_t(), nullptr), 0); // an empty value removes
    ASSERT_EQ(storage->RemoveNode("node"), 0);
    EXPECT_EQ(Flushed(*storage, *stream), "{\n\n}");

    auto empty = Stream();
    // A storage that has not become an array or object yet answers as an empty one.
    auto fresh = Create(empty.get());
    EXPECT_EQ(fresh->RemoveNode("a"), codes::not_found);
    EXPECT_EQ(fresh->OpenNodeByIndex(0, &raw), codes::not_found);
    EXPECT_EQ(fresh->GetValueByIndex(0, object, nullptr), codes::not_found);
}

// A newly created storage counts as modified, so with auto_save it writes an empty object even if
// nothing was set. Without auto_save the change is dropped at the release and the stream stays
// empty.
TEST_F(JsonStorage, AutoSaveWritesAModifiedStorageAtItsRelease) {
    const struct {
        bool auto_save;
        bool modify;
        const char* text;
    } cases[] = {{true, true, "{\n  \"a\": 1\n}"}, {true, false, "{\n\n}"}, {false, true, ""}};
    for (const auto& c : cases) {
        auto stream = Stream();
        IStorage* storage = nullptr;
        ASSERT_EQ(factory2->Create(stream.get(), nullptr, c.auto_save, &storage), 0);
        if (c.modify)
            storage->SetValue("a", Uint(1), nullptr);
        storage->Release();
        EXPECT_EQ(Text(*stream), c.text);
    }
    // A loaded storage is not modified until something changes.
    auto stream = Stream(R"({"a":1})");
    IStorage* storage = nullptr;
    ASSERT_EQ(factory2->Load(stream.get(), false, nullptr, true, &storage), 0);
    storage->Release();
    // A save would have spread the member over lines of its own, so the unchanged compact text
    // proves that nothing was written.
    EXPECT_EQ(Text(*stream), R"({"a":1})");
}

// A memory stream that fails writes (or writes short) once told to.
class FailingStream : public IIO {
public:
    // The object lives on the test's stack: the count starts at 1 for the test itself and Release
    // deletes nothing, so a storage that gave back its references leaves it at 1.
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    ResultCode QueryInterface(iid_t, void**) override { return codes::interface_not_supported; }
    ResultCode Read(void* b, std::uint32_t n, std::uint32_t* r) override { return inner->Read(b, n, r); }
    ResultCode Write(const void* b, std::uint32_t n, std::uint32_t* w) override {
        // The counter is the number of writes that still succeed before the failing one. At 0 the
        // next write fails and the counter goes to -1, so later writes pass; starting from -1 it
        // just moves further away from 0.
        if (fail_writes-- == 0)
            return codes::access_denied;
        // Passes on half the bytes and reports success, so the caller can notice the loss only by
        // comparing the written count with the one it asked for.
        if (short_writes-- == 0)
            return inner->Write(b, n / 2, w);
        return inner->Write(b, n, w);
    }
    ResultCode Seek(std::uint32_t o, std::int64_t off, std::uint64_t* p) override {
        return inner->Seek(o, off, p);
    }
    ResultCode GetPosition(std::uint64_t* p) override { return inner->GetPosition(p); }
    ResultCode GetSize(std::uint64_t* s) override { return inner->GetSize(s); }
    ResultCode SetSize(std::uint64_t s) override {
        return fail_set_size ? codes::access_denied : inner->SetSize(s);
    }
    ResultCode Flush() override { return inner->Flush(); }

    // Holds a complete document from the start, which a failed flush must leave readable.
    objptr_t<detail::MemoryIO> inner = Stream(R"({"kept":1})");
    std::int32_t refs = 1;
    int fail_writes = -1;
    int short_writes = -1;
    bool fail_set_size = false;
};

// Covers a write that fails, a write that stops halfway and a size that cannot be set. After each
// of them the stream must hold the old document byte for byte, even though the short write did put
// bytes into it.
TEST_F(JsonStorage, AFailingFlushKeepsTheStoredDocument) {
    const struct {
        int fail_writes;
        int short_writes;
        bool fail_set_size;
        ResultCode code;
    } cases[] = {
        {0, -1, false, codes::access_denied},
        {-1, 0, false, codes::out_of_memory}, // a short write
        {-1, -1, true, codes::access_denied},
    };
    for (const auto& c : cases) {
        // Declared before the storage, so it is destroyed after it and outlives the storage's
        // pointer to it.
        FailingStream stream;
        IStorage* raw = nullptr;
        ASSERT_EQ(factory->Load(&stream, false, nullptr, &raw), 0);
        auto storage = objptr_t<IStorage>::Attach(raw);
        ASSERT_EQ(storage->SetValue("new", Uint(2), nullptr), 0);
        stream.fail_writes = c.fail_writes;
        stream.short_writes = c.short_writes;
        stream.fail_set_size = c.fail_set_size;
        EXPECT_EQ(storage->Flush(), c.code);
        EXPECT_EQ(Text(*stream.inner), R"({"kept":1})");
        // The stream works again from here on. The second flush has to write the change without
        // another SetValue, so a failed flush must not clear the modified state.
        stream.fail_writes = stream.short_writes = -1;
        stream.fail_set_size = false;
        EXPECT_EQ(storage->Flush(), 0); // still modified: a later flush writes the document
        EXPECT_EQ(Text(*stream.inner), "{\n  \"kept\": 1,\n  \"new\": 2\n}");
        // The storage holds a reference to the stream until it is released, so this must come
        // before the count is checked.
        storage.reset();
        EXPECT_EQ(stream.refs, 1);
    }
}

// Ignores the value it is given and writes "UP", so a test can tell its text from that of the
// default conversion.
class UpperConverter : public IValueConverter {
public:
    ResultCode ToText(const variant_t&, char* buffer, std::uint32_t* size) override {
        // The size is the room on entry and the length on return, with no terminator counted. On
        // failure it is the room needed, so the caller can try again with a larger buffer.
        if (*size < 2) {
            *size = 2;
            return codes::buffer_too_small;
        }
        std::memcpy(buffer, "UP", 2);
        *size = 2;
        return 0;
    }
    ResultCode FromText(const char* text, std::uint32_t length, variant_t& value) override {
        value.set_string(string_t(text, length, nullptr));
        return 0;
    }
};

TEST_F(JsonStorage, PassesValuesThroughTheCallersConverter) {
    auto stream = Stream();
    auto storage = Create(stream.get());
    UpperConverter converter;
    ASSERT_EQ(storage->SetValue("a", Uint(1), &converter), 0);
    variant_t value;
    ASSERT_EQ(storage->GetValue("a", value, &converter), 0);
    EXPECT_EQ(std::string(value.as_string().c_str()), "UP");
    // The number 1 is stored as a quoted string here, because the converter's text replaces it;
    // without a converter it would be written bare.
    EXPECT_EQ(Flushed(*storage, *stream), "{\n  \"a\": \"UP\"\n}");
}

TEST_F(JsonStorage, TheFactoryAnswersBothInterfaces) {
    void* out = nullptr;
    ASSERT_EQ(factory->QueryInterface(0, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(factory.get()));
    // A successful QueryInterface added a reference, which has to be given back. Both interfaces
    // belong to one object, so the reference gained through the second one can be released through
    // factory as well.
    factory->Release();
    ASSERT_EQ(factory->QueryInterface(0xfa2d0570, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(factory2.get()));
    factory->Release();
    EXPECT_EQ(factory->QueryInterface(0xfcbede64, &out), codes::interface_not_supported);
    auto storage = Load("{}");
    // The same id was refused by the factory above: it belongs to the storages and not to the
    // object that makes them.
    ASSERT_EQ(storage->QueryInterface(0xfcbede64, &out), 0);
    storage->Release();
    EXPECT_EQ(storage->QueryInterface(10, &out), codes::interface_not_supported);
}

} // namespace
