// Reading a record from XML through the base services: the order of the steps, the texts and lines
// of each failure and the message built from the serializer's error information. The services are
// fakes here; the module's tests read real XML.
#include "orv_tools/xml_helpers.h"

#include "orv_tools/storage_serialize_helpers.h"
#include "orv_tools/values_free_storage_adapter.h"
#include "rtl/storage.h"
#include "services/xml_storage_factory.h"
#include "updater/update_info.h"

#include "fakes.h"
#include "map_locator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oru_test::MapLocator;
using oru_test::StackObject;

// Behaves as an empty node: both counts are 0, lookups find nothing and changes are not
// implemented. The fakes hand it out as a target to pass along, and the tests tell one instance
// from another by address.
class NullStorage : public StackObject<oru::IStorage> {
public:
    oru::ResultCode CreateNode(const char*, oru::IStorage**) override { return oru::codes::not_implemented; }
    oru::ResultCode RemoveNode(const char*) override { return oru::codes::not_implemented; }
    oru::ResultCode OpenNodeByIndex(std::uint32_t, oru::IStorage**) override { return oru::codes::not_found; }
    oru::ResultCode OpenNode(const char*, oru::IStorage**) override { return oru::codes::not_found; }
    oru::ResultCode GetName(char*, std::uint32_t*) override { return oru::codes::not_implemented; }
    // The comma expression stores the count and then returns 0 for success.
    oru::ResultCode CountNodes(std::uint32_t* n) override { return *n = 0, 0; }
    oru::ResultCode GetNodeName(std::uint32_t, char*, std::uint32_t*) override {
        return oru::codes::not_found;
    }
    oru::ResultCode CountValues(std::uint32_t* n) override { return *n = 0, 0; }
    oru::ResultCode GetValueName(std::uint32_t, char*, std::uint32_t*) override {
        return oru::codes::not_found;
    }
    oru::ResultCode SetValue(const char*, const oru::types::variant_t&, oru::IValueConverter*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode GetValueByIndex(std::uint32_t, oru::types::variant_t&, oru::IValueConverter*) override {
        return oru::codes::not_found;
    }
    oru::ResultCode GetValue(const char*, oru::types::variant_t&, oru::IValueConverter*) override {
        return oru::codes::not_found;
    }
    oru::ResultCode Flush() override { return oru::codes::not_implemented; }
};

class FakeXmlFactory : public StackObject<oru::IXmlStorageFactory2> {
public:
    oru::ResultCode CreateStorage(const char*, oru::IStorage**) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode CreateStorageFromIO(oru::IIO* stream, std::uint32_t flags, oru::IStorage** out) override {
        // Recorded before the answer is looked at, so the arguments are kept for a refused call
        // too.
        seen_stream = stream;
        seen_flags = flags;
        if (oru::Failed(answer))
            return answer;
        // The pointer handed out carries a reference that the caller must release;
        // ExpectAllReleased finds it if it is left over. On a refusal neither the count nor the
        // output is touched.
        storage.AddRef();
        *out = &storage;
        return 0;
    }
    oru::ResultCode answer = 0;
    oru::IIO* seen_stream = nullptr;
    std::uint32_t seen_flags = 0;
    NullStorage storage;
};

class FakeAdapterFactory : public StackObject<oru::IValuesFreeStorageAdapterFactory> {
public:
    oru::ResultCode CreateValuesFreeStorageAdapter(oru::IStorage* storage, oru::IStorage** out) override {
        // Keeps the storage it was given, which lets a test check that the XML factory's output is
        // what gets adapted.
        seen = storage;
        if (oru::Failed(answer))
            return answer;
        adapter.AddRef();
        *out = &adapter;
        return 0;
    }
    oru::ResultCode answer = 0;
    oru::IStorage* seen = nullptr;
    NullStorage adapter;
};

class FakeErrorInfo : public StackObject<oru::ISerializationErrorInfo> {
public:
    oru::ResultCode GetErrorInfo(oru::SerializationErrorRecord* record) override {
        *record = {"FileInfo", "status", index};
        return 0;
    }
    // -1 stands for an error outside a vector, and the message then has no index part. A value
    // such as 2 adds "Index: 2".
    std::int32_t index = -1;
};

class FakeSerializer : public StackObject<oru::IStorageSerializer2> {
public:
    oru::ResultCode Serialize(oru::IStorage*, const oru::SerObjectRef*, std::uint32_t,
                              oru::IObject**) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode Deserialize(oru::IStorage* node, const oru::SerObjectRef* target, std::uint32_t mode,
                                oru::IObject** error) override {
        seen_node = node;
        seen_object = target->object;
        seen_mode = mode;
        // Error information is given independently of the answer, so a case can fail with or
        // without detail. Like the storages, it goes out with a reference that the receiver must
        // release.
        if (with_error_info) {
            info.AddRef();
            *error = &info;
        }
        // Returned unchanged, positive values included, so that the caller's own test for success
        // is what gets exercised.
        return answer;
    }
    oru::ResultCode answer = 0;
    bool with_error_info = false;
    FakeErrorInfo info;
    oru::IStorage* seen_node = nullptr;
    void* seen_object = nullptr;
    std::uint32_t seen_mode = 0;
};

// The locator is given the addresses of the other members, so a Services object has to stay where
// it was built; a copy's locator would still point into the original.
struct Services {
    Services() {
        locator.Add(oru::IValuesFreeStorageAdapterFactory::IID, &adapters);
        locator.Add(oru::IXmlStorageFactory2::IID, &xml);
        locator.Add(oru::IStorageSerializer2::IID, &serializer);
    }
    // 1 is the reference each fake starts with. A forgotten release shows as 2 or more, one
    // release too many as 0.
    void ExpectAllReleased() const {
        EXPECT_EQ(adapters.refs, 1);
        EXPECT_EQ(adapters.adapter.refs, 1);
        EXPECT_EQ(xml.refs, 1);
        EXPECT_EQ(xml.storage.refs, 1);
        EXPECT_EQ(serializer.refs, 1);
        EXPECT_EQ(serializer.info.refs, 1);
    }

    MapLocator locator;
    FakeAdapterFactory adapters;
    FakeXmlFactory xml;
    FakeSerializer serializer;
};

struct Failure {
    const char* file;
    std::int32_t line;
    oru::ResultCode code;
    std::string message;
};

// Turns the outcome into a value that can be compared: a null file means that no exception was
// raised. The stream passed is null, which works because the fake XML factory records the pointer
// without reading from it.
Failure Read(Services& s, updater::UpdateInfo& record) {
    try {
        orv_tools::ReadXmlObject(&s.locator, nullptr, {&updater::update_info_meta_info, &record});
    } catch (const oru::SystemException& e) {
        return {e.File(), e.Line(), e.Code(), oru_test::Ascii(e.Message())};
    }
    return {nullptr, 0, 0, ""};
}

TEST(ReadXmlObject, ChainsFactoryAdapterAndSerializerAndReleasesEverything) {
    Services s;
    updater::UpdateInfo record;
    const Failure f = Read(s, record);
    EXPECT_EQ(f.file, nullptr);
    EXPECT_EQ(s.xml.seen_flags, 1u);
    // Each step's output has to be the next step's input: the XML storage goes to the adapter
    // factory, and the adapter, not the raw storage, goes to the serializer.
    EXPECT_EQ(s.adapters.seen, &s.xml.storage);
    EXPECT_EQ(s.serializer.seen_node, &s.adapters.adapter);
    EXPECT_EQ(s.serializer.seen_object, &record);
    EXPECT_EQ(s.serializer.seen_mode, 5u);
    s.ExpectAllReleased();
}

// Each case spoils one step and leaves the rest working, so the text points to that step alone.
// The file name and line carried by the exception are compared as well, so moving a check in the
// code under test means changing the number here.
TEST(ReadXmlObject, EachMissingStepRaisesItsText) {
    // The code expected when a service has been removed from the locator, as opposed to refused,
    // which a fake returns itself.
    const oru::ResultCode gone = oru::codes::interface_not_supported;
    const oru::ResultCode refused = oru::codes::access_denied;
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // work only on the Services they are given.
        void (*arrange)(Services&);
        Failure expected;
    } cases[] = {
        {"no adapter factory",
         [](Services& s) { s.locator.services.erase(oru::IValuesFreeStorageAdapterFactory::IID); },
         {"orv_tools/xml_helpers", 60, gone, "Can not get IValuesFreeStorageAdapterFactory"}},
        {"no XML factory",
         [](Services& s) { s.locator.services.erase(oru::IXmlStorageFactory2::IID); },
         {"orv_tools/xml_helpers", 50, gone, "Failed to get oru::IXmlStorageFactory2"}},
        {"XML refused",
         [](Services& s) { s.xml.answer = oru::codes::access_denied; },
         {"orv_tools/xml_helpers", 51, refused, "CreateXmlStorageFromIO"}},
        {"adapter refused",
         [](Services& s) { s.adapters.answer = oru::codes::access_denied; },
         {"orv_tools/xml_helpers", 65, refused, "Can not CreateValuesFreeStorageAdapter"}},
        {"no serializer",
         [](Services& s) { s.locator.services.erase(oru::IStorageSerializer2::IID); },
         {"orv_tools/storage_serialize_helpers", 72, gone, "Failed to get oru::IStorageSerializer2"}},
        {"serializer without detail",
         [](Services& s) { s.serializer.answer = oru::codes::invalid_type; },
         {"orv_tools/storage_serialize_helpers", 77, oru::codes::invalid_type, "Deserialize"}},
        {"detail outside a vector",
         [](Services& s) {
             // Detail alone would not raise anything: the message is built for a failed call, so
             // the case needs both an error code and the error object.
             s.serializer.answer = oru::codes::invalid_type;
             s.serializer.with_error_info = true;
         },
         {"orv_tools/storage_serialize_helpers", 77, oru::codes::invalid_type,
          "Deserialize, Object name: FileInfo, Field name: status"}},
        {"detail inside a vector",
         [](Services& s) {
             s.serializer.answer = oru::codes::invalid_type;
             s.serializer.with_error_info = true;
             // Only the index differs from the case before, which shows that it alone decides
             // whether the index is added to the text.
             s.serializer.info.index = 2;
         },
         {"orv_tools/storage_serialize_helpers", 77, oru::codes::invalid_type,
          "Deserialize, Object name: FileInfo, Field name: status, Index: 2"}},
        {"a positive result is a failure too",
         [](Services& s) { s.serializer.answer = 1; },
         {"orv_tools/storage_serialize_helpers", 77, 1, "Deserialize"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so a removed service or a changed answer does not carry over
        // into the next one.
        Services s;
        c.arrange(s);
        updater::UpdateInfo record;
        const Failure f = Read(s, record);
        // Without an exception there is no file name to compare, so the test ends here rather than
        // passing null on.
        ASSERT_NE(f.file, nullptr);
        EXPECT_STREQ(f.file, c.expected.file);
        EXPECT_EQ(f.line, c.expected.line);
        EXPECT_EQ(f.code, c.expected.code);
        EXPECT_EQ(f.message, c.expected.message);
        // References have to be given back on the failing paths too, including the one on the
        // error object whose details went into the message.
        s.ExpectAllReleased();
    }
}

TEST(DeserializeErrorMessage, AnObjectWithoutErrorInfoGivesThePlainText) {
    // A serializer may fail without supplying an error object, so null has to give the plain text.
    oru_test::StackObject<oru::IStorage>* none = nullptr;
    EXPECT_EQ(oru_test::Ascii(orv_tools::DeserializeErrorMessage(none)), "Deserialize");
    // A live object of another kind: it offers no serialization error details, so nothing is added
    // to the text.
    NullStorage other;
    EXPECT_EQ(oru_test::Ascii(orv_tools::DeserializeErrorMessage(&other)), "Deserialize");
}

} // namespace
