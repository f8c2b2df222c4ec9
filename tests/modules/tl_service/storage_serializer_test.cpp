// The storage serializer and the values-free adapter of tl_service, with the module's XML storage:
// records written and read back, and records read from XML texts with the framework's
// orv_tools::ReadXmlObject, its error texts included.
#include "base_services_fixture.h"

#include "orv_tools/storage_serializer.h"
#include "orv_tools/values_free_storage_adapter.h"
#include "orv_tools/xml_helpers.h"
#include "rtl/memory_io.h"
#include "rtl/storage.h"
#include "rtl/variant.h"
#include "services/xml_storage_factory.h"
#include "updater/update_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using updater::FileInfo;
using updater::UpdateInfo;

// Turns each UTF-16 unit from 0x80 up into one '?', so a character outside the basic plane gives
// two. The result suits comparison with ASCII text only.
std::string Narrow(const oru::wstring_t& s) {
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Three files that differ only in status and apply_period, so a list read back in another order,
// or with one item repeated, does not compare equal. The other values are picked to strain the
// text form: a Cyrillic letter, numbers that need more than 32 bits, and characters that XML has
// to escape.
UpdateInfo SampleUpdate() {
    UpdateInfo u;
    for (std::uint32_t i = 0; i < 3; ++i) {
        FileInfo f;
        f.filename = u"base.avc";
        f.path = u"bases/av/\u0436";
        f.status = i;
        f.apply_reaction = u"reboot";
        f.apply_period = 0x01d9a0b0c0d0e0f0ull + i;
        // All 32 bits set: a conversion through a signed 32-bit number would not bring this value
        // back.
        f.file_type = 0xFFFFFFFFu;
        f.fix_name = u"a fix with \"quotes\" & <marks>";
        u.files.push_back(f);
    }
    u.component = u"Updater";
    u.release_date = 133444555666777888ull;
    return u;
}

// A record with the field kinds the update records lack: a bool and a fixed-size byte array.
struct Flags {
    bool enabled = false;
    std::uint8_t id[16] = {};
    std::uint32_t count = 0;

    // Compares all 16 bytes of id, so a byte array that was read only in part is noticed.
    bool operator==(const Flags& o) const {
        return enabled == o.enabled && std::equal(id, id + 16, o.id) && count == o.count;
    }
};
const oru::SerObjDescriptorImpl<Flags> flags_descriptor;
// The table has no separate count; the closing ser_fields_end entry marks where it stops and must
// stay last. The quoted names are the attribute names in the XML, as the short id document below
// shows.
const oru::SerFieldInfo flags_fields[] = {
    ORU_SER_FIELD(Flags, enabled, oru::ser::type_bool, "enabled", 0),
    ORU_SER_FIELD(Flags, id, oru::ser::type_binary, "id", oru::ser::flag_binary),
    ORU_SER_FIELD(Flags, count, oru::ser::type_uint32, "count", 0),
    oru::ser_fields_end,
};
const oru::StructMetaInfo flags_meta = {0x1234, "Flags", sizeof(Flags), flags_fields, &flags_descriptor};

class StorageSerializerTest : public tl_service_test::BaseServices {
protected:
    void SetUp() override { RegisterSerialization(); }

    // A memory stream holding `text`.
    oru::objptr_t<oru::IIO> Stream(const std::string& text) {
        // An empty text leaves the stream empty. Open with flags 0 accepts that and starts a new
        // document, which the writing tests rely on.
        oru::objptr_t<oru::IIO> io;
        EXPECT_EQ(oru::CreateMemoryIO(Locator(), io.put()), 0);
        std::uint32_t written = 0;
        EXPECT_EQ(io->Write(text.data(), static_cast<std::uint32_t>(text.size()), &written), 0);
        return io;
    }
    static std::string Text(oru::IIO* io) {
        std::uint64_t size = 0;
        io->GetSize(&size);
        std::string text(size, '\0');
        std::uint32_t read = 0;
        // Writing has moved the stream's position, so it must go back to the start before the
        // whole text can be read.
        io->Seek(oru::seek_begin, 0, nullptr);
        io->Read(text.data(), static_cast<std::uint32_t>(size), &read);
        return text;
    }
    oru::objptr_t<oru::IStorage> Open(oru::IIO* io, std::uint32_t flags) {
        oru::objptr_t<oru::IStorage> storage;
        EXPECT_EQ(Get<oru::IXmlStorageFactory2>()->CreateStorageFromIO(io, flags, storage.put()), 0);
        return storage;
    }

    // Writes the record into a new XML document and returns its text.
    std::string Write(const UpdateInfo& record) {
        oru::objptr_t<oru::IIO> io = Stream("");
        oru::objptr_t<oru::IStorage> root = Open(io.get(), 0);
        EXPECT_EQ(
            Get<oru::IStorageSerializer>()->Serialize(root.get(), &record, &updater::update_info_meta_info),
            0);
        // Text reads the stream and not the storage, so the storage has to put its document into
        // the stream first.
        EXPECT_EQ(root->Flush(), 0);
        return Text(io.get());
    }

    // The defaults mean that nothing was thrown. The other three members carry information only
    // when thrown is true.
    struct ReadResult {
        bool thrown = false;
        std::int32_t line = 0;
        oru::ResultCode code = 0;
        std::string message;
    };
    // Runs the framework's reader and turns a SystemException into plain values that a test can
    // compare. An exception of another type passes through and fails the test. The record is the
    // caller's, so values set beforehand show what the reader leaves alone.
    ReadResult ReadXml(const std::string& text, UpdateInfo& record) {
        oru::objptr_t<oru::IIO> io = Stream(text);
        ReadResult result;
        try {
            orv_tools::ReadXmlObject(Locator(), io.get(), {&updater::update_info_meta_info, &record});
        } catch (const oru::SystemException& e) {
            result = {true, e.Line(), e.Code(), Narrow(e.Message())};
        }
        return result;
    }
};

TEST_F(StorageSerializerTest, ARecordWrittenToXmlReadsBackEqual) {
    const UpdateInfo written = SampleUpdate();
    const std::string text = Write(written);
    // These three checks pin the layout itself: a plain field becomes an attribute, a list becomes
    // a child node with the field's name, and each element becomes an item node inside it. A round
    // trip alone would also pass with another layout.
    EXPECT_NE(text.find("component=\"Updater\""), std::string::npos) << text;
    EXPECT_NE(text.find("<files>"), std::string::npos) << text;
    EXPECT_NE(text.find("<item "), std::string::npos) << text;

    oru::objptr_t<oru::IIO> io = Stream(text);
    oru::objptr_t<oru::IStorage> root = Open(io.get(), oru::xml_storage_read_only);
    UpdateInfo read;
    ASSERT_EQ(Get<oru::IStorageSerializer>()->Deserialize(root.get(), &read, &updater::update_info_meta_info),
              0);
    EXPECT_TRUE(read == written);

    // The same through the second interface and the framework's XML reader.
    UpdateInfo again;
    EXPECT_FALSE(ReadXml(text, again).thrown);
    EXPECT_TRUE(again == written);
}

TEST_F(StorageSerializerTest, BoolsAndByteArraysReadBackEqual) {
    Flags written;
    written.enabled = true;
    // Fills the array with 0xF0 to 0xFF. Each byte has its top bit set, so sign extension on the
    // way to text or back would show.
    for (int i = 0; i < 16; ++i)
        written.id[i] = static_cast<std::uint8_t>(0xF0 + i);
    written.count = 7;
    oru::objptr_t<oru::IIO> io = Stream("");
    oru::objptr_t<oru::IStorage> root = Open(io.get(), 0);
    auto serializer = Get<oru::IStorageSerializer>();
    ASSERT_EQ(serializer->Serialize(root.get(), &written, &flags_meta), 0);
    ASSERT_EQ(root->Flush(), 0);

    // The stream's smart pointer is a temporary that ends with this statement, yet the storage is
    // used afterwards. The storage must therefore not depend on the caller keeping the stream.
    oru::objptr_t<oru::IStorage> again = Open(Stream(Text(io.get())).get(), oru::xml_storage_read_only);
    Flags read;
    ASSERT_EQ(serializer->Deserialize(again.get(), &read, &flags_meta), 0);
    EXPECT_TRUE(read == written);

    // A byte array of another length does not fit the field.
    oru::objptr_t<oru::IStorage> short_id =
        Open(Stream("<r id=\"0102\"/>").get(), oru::xml_storage_read_only);
    // The value has four characters, far too few for 16 bytes. The document also lacks enabled,
    // which comes before id in the field table, yet the answer is invalid_size: through this
    // interface a missing field does not stop the reading.
    EXPECT_EQ(serializer->Deserialize(short_id.get(), &read, &flags_meta), oru::codes::invalid_size);
}

// Serializes into the same root twice, first with three files and then with one. If the second
// pass only added to the node, old items would survive; if it made a new list node, the root would
// have two.
TEST_F(StorageSerializerTest, WritingAgainReplacesTheFileList) {
    oru::objptr_t<oru::IIO> io = Stream("");
    oru::objptr_t<oru::IStorage> root = Open(io.get(), 0);
    auto serializer = Get<oru::IStorageSerializer>();
    UpdateInfo record = SampleUpdate();
    ASSERT_EQ(serializer->Serialize(root.get(), &record, &updater::update_info_meta_info), 0);
    record.files.resize(1);
    ASSERT_EQ(serializer->Serialize(root.get(), &record, &updater::update_info_meta_info), 0);
    std::uint32_t nodes = 0;
    ASSERT_EQ(root->CountNodes(&nodes), 0);
    // The root holds a single child node, the file list, because the other fields of the record
    // are attributes.
    EXPECT_EQ(nodes, 1u);
    UpdateInfo read;
    ASSERT_EQ(serializer->Deserialize(root.get(), &read, &updater::update_info_meta_info), 0);
    EXPECT_EQ(read.files.size(), 1u);
}

// The document carries release_date alone, so 77 becomes 5, while the component and the two list
// entries stay. A missing list node therefore does not empty the list.
TEST_F(StorageSerializerTest, FieldsTheDocumentLacksKeepTheirValues) {
    UpdateInfo record;
    record.component = u"kept";
    record.release_date = 77;
    record.files.resize(2);
    const ReadResult r = ReadXml("<rules release_date=\"5\"/>", record);
    EXPECT_FALSE(r.thrown) << r.message;
    EXPECT_TRUE(record.component == oru::wstring_t(u"kept"));
    EXPECT_EQ(record.release_date, 5u);
    EXPECT_EQ(record.files.size(), 2u);
}

// Numbers may be written in decimal or with a 0x prefix: "0x10" gives 16 and "2" gives 2. The
// second item has only fix_name, so its status keeps the 0 of a freshly made element.
TEST_F(StorageSerializerTest, ReadXmlObjectFillsTheRecordFromAFixture) {
    UpdateInfo record;
    const ReadResult r = ReadXml("<?xml version=\"1.0\"?>\n<rules component=\"TVSCRL\" release_date=\"0x10\">"
                                 "<files><item filename=\"tvscrl.rdb\" status=\"2\" file_type=\"0x1\"/>"
                                 "<item fix_name=\"fix\"/></files></rules>",
                                 record);
    ASSERT_FALSE(r.thrown) << r.message;
    EXPECT_EQ(Narrow(record.component), "TVSCRL");
    EXPECT_EQ(record.release_date, 16u);
    ASSERT_EQ(record.files.size(), 2u);
    EXPECT_EQ(Narrow(record.files[0].filename), "tvscrl.rdb");
    EXPECT_EQ(record.files[0].status, 2u);
    EXPECT_EQ(record.files[0].file_type, 1u);
    EXPECT_EQ(Narrow(record.files[1].fix_name), "fix");
    EXPECT_EQ(record.files[1].status, 0u);
}

// The message leads to the innermost record that failed. In the second text the first item's
// status "1" is a number and the second's "two" is not, so FileInfo is named, with the zero-based
// index 1. The third text fails while the storage is being created, before any field is looked at,
// so its message names that step instead.
TEST_F(StorageSerializerTest, ReadXmlObjectNamesWhereTheTextDoesNotFit) {
    struct Case {
        const char* xml;
        std::int32_t line;
        oru::ResultCode code;
        const char* message;
    } cases[] = {
        {"<rules release_date=\"soon\"/>", 77, oru::codes::unexpected,
         "Deserialize, Object name: UpdateInfo, Field name: release_date"},
        {"<rules><files><item status=\"1\"/><item status=\"two\"/></files></rules>", 77,
         oru::codes::unexpected, "Deserialize, Object name: FileInfo, Field name: status, Index: 1"},
        {"this is not XML", 51, oru::codes::syntax_error, "CreateXmlStorageFromIO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A new record for each case, so that nothing read from one text reaches the next.
        UpdateInfo record;
        const ReadResult r = ReadXml(c.xml, record);
        ASSERT_TRUE(r.thrown);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
    }
}

// The error object is optional output. With keep_missing alone the bad status still fails the
// call, but error stays null. Only the call with error_info is expected to fill it.
TEST_F(StorageSerializerTest, WithoutErrorModeOrArgumentsTheSerializerHandsOutNoDetail) {
    auto serializer = Get<oru::IStorageSerializer2>();
    oru::objptr_t<oru::IIO> io = Stream("<r status=\"x\"/>");
    oru::objptr_t<oru::IStorage> root = Open(io.get(), oru::xml_storage_read_only);
    FileInfo file;
    // Holds the address of file, not a copy, so file must live as long as target is used.
    const oru::SerObjectRef target{&updater::file_info_meta_info, &file};
    oru::IObject* error = nullptr;
    EXPECT_EQ(serializer->Deserialize(root.get(), &target, oru::ser_mode::keep_missing, &error),
              oru::codes::unexpected);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(serializer->Deserialize(nullptr, &target, 5, &error), oru::codes::invalid_argument);
    EXPECT_EQ(serializer->Serialize(root.get(), &target, 5, &error), oru::codes::not_implemented);
    // Without keep_missing a field the node lacks is a failure.
    EXPECT_EQ(serializer->Deserialize(root.get(), &target, oru::ser_mode::error_info, &error),
              oru::codes::not_found);
    // The node lacks filename and also has a status that is no number. The detail names filename,
    // so reading stopped there and did not get as far as status. The index is -1 because the
    // failing record is not an element of a list.
    ASSERT_NE(error, nullptr);
    oru::objptr_t<oru::ISerializationErrorInfo> info;
    ASSERT_EQ(oru::QueryInterface(error, info), 0);
    oru::SerializationErrorRecord record{};
    ASSERT_EQ(info->GetErrorInfo(&record), 0);
    EXPECT_STREQ(record.object_name, "FileInfo");
    EXPECT_STREQ(record.field_name, "filename");
    EXPECT_EQ(record.index, -1);
    // The error object came with a reference for the caller. The info pointer from QueryInterface
    // holds one of its own, so this one has to be released separately.
    error->Release();
}

TEST_F(StorageSerializerTest, TheAdapterReadsThroughAndRefusesChanges) {
    oru::objptr_t<oru::IIO> io = Stream("<r a=\"1\"><child b=\"2\"/></r>");
    // Flags 0 opens the storage for writing, so the refusals below come from the adapter and not
    // from a read-only document.
    oru::objptr_t<oru::IStorage> root = Open(io.get(), 0);
    oru::objptr_t<oru::IStorage> adapter;
    ASSERT_EQ(Get<oru::IValuesFreeStorageAdapterFactory>()->CreateValuesFreeStorageAdapter(root.get(),
                                                                                           adapter.put()),
              0);
    oru::types::variant_t value;
    // The type set here tells GetValue what to convert to: the attribute text "1" arrives as the
    // number 1.
    value.reset(oru::types::vt::uint32);
    ASSERT_EQ(adapter->GetValue("a", value, nullptr), 0);
    EXPECT_EQ(value.as_uint32(), 1u);
    oru::objptr_t<oru::IStorage> child;
    // The node opened through the adapter refuses SetValue as well, so the restriction covers what
    // is reached through the adapter and not just its root.
    ASSERT_EQ(adapter->OpenNode("child", child.put()), 0);
    EXPECT_EQ(child->SetValue("b", value, nullptr), oru::codes::access_denied);
    EXPECT_EQ(adapter->CreateNode("x", child.put()), oru::codes::access_denied);
    EXPECT_EQ(adapter->RemoveNode("child"), oru::codes::access_denied);
    EXPECT_EQ(adapter->Flush(), oru::codes::access_denied);
    EXPECT_EQ(
        Get<oru::IValuesFreeStorageAdapterFactory>()->CreateValuesFreeStorageAdapter(nullptr, child.put()),
        oru::codes::invalid_argument);
}

} // namespace
