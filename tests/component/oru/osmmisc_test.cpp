/*
 * Runs ParseOSM on small XML manifests and checks two outcomes: which components the service
 * locator can then hand out, and which exception reports a failure. Manifest gives a test its own
 * folder and locator, and its Parse turns a thrown exception into a returned copy, so tables of
 * cases can compare type, message, code and reported line. The last test swaps the XML storage
 * factory for fakes that report success but return null. A shared variable picks the step at which
 * they do so, and it must be set before ParseOSM runs.
 */
#include "rp_orv_tools/osmmisc.h"

#include "rtl/exceptions.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/service_holder.h"
#include "rtl/storage.h"
#include "services/base_service_classes.h"
#include "services/xml_storage_factory.h"
#include "util/service_registration.h"
#include "util/standard_services.h"

#include "locator_fixture.h"
#include "probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using oru_test::LocatorFixture;

// Keeps the low byte of each UTF-16 unit, which is exact for the ASCII messages compared here. A
// unit such as 0x0141 would come out as 0x41, 'A'.
std::string Narrow(const oru::wstring_t& text) {
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

// A locator with the base services and a manifest "config.osm" in a folder of its own.
class Manifest {
public:
    // mkdtemp replaces the X characters inside the buffer it is given, so the pattern has to be a
    // writable string. The returned pointer refers to that same buffer, and folder copies it
    // before pattern goes out of scope.
    Manifest() {
        std::string pattern = ::testing::TempDir() + "oru_osm_XXXXXX";
        folder = mkdtemp(pattern.data());
        path = folder + "/config.osm";
        oru_helpers::AddStandardServices(fixture.Locator());
    }
    // The body runs before the members are destroyed, so the folder is removed while the locator
    // still exists. The single quotes keep a temp path with spaces as one shell argument.
    ~Manifest() { std::system(("rm -rf '" + folder + "'").c_str()); }

    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before Parse opens it. A second call replaces the earlier content.
    void Write(const std::string& components) {
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<osm>\n" << components << "</osm>\n";
    }
    // Runs ParseOSM and returns the exception it throws (null when none).
    std::unique_ptr<oru::Exception> Parse() {
        const std::u16string wide(path.begin(), path.end());
        try {
            ParseOSM(fixture.Locator(), wide.c_str());
        } catch (const oru::Exception& e) {
            // The caught object ends with the handler, so a copy is returned. Clone has to keep
            // the dynamic type, because callers use dynamic_cast to tell SystemException from
            // RuntimeError.
            return std::unique_ptr<oru::Exception>(e.Clone());
        }
        return nullptr;
    }
    // Tests pass 0 to find a component through its interface entry and a nonzero key to find it by
    // service key. An empty pointer means nothing was found.
    oru::objptr_t<oru_test::IProbe> Probe(std::uint32_t key) {
        return oru_test::Get<oru_test::IProbe>(fixture.Locator(), key);
    }

    LocatorFixture fixture;
    std::string folder;
    std::string path;
};

// Only attributes, without the tag around them, so a test can append further ones such as name or
// service_key before closing the element.
const std::string good = "module=\"test_module_good\" clsid=\"0x7e570001\"";

TEST(ParseOSM, RegistersComponentsWithTheirKeysIdsAndPrefixes) {
    Manifest manifest;
    // The note and other elements must be ignored without an error. The postbox and vexlink
    // entries have no clsid and still must not fail, which shows that these two module names are
    // skipped before clsid is read.
    manifest.Write("  <note text=\"passed over\"/>\n"
                   "  <component " +
                   good +
                   " name=\"Probe\" trace_prefix=\"prb\">\n"
                   "    <interface iid=\"0x7e57f00d\"/>\n    <other iid=\"1\"/>\n  </component>\n"
                   "  <component " +
                   good +
                   " service_key=\"2130116609\"/>\n" // same class, key 0x7ef70001 in decimal
                   "  <component module=\"postbox\"/>\n  <component module=\"vexlink\"/>\n");
    ASSERT_EQ(manifest.Parse(), nullptr);
    auto by_id = manifest.Probe(0);
    ASSERT_TRUE(by_id);
    EXPECT_EQ(by_id->Answer(), oru_test::create_object_answer);
    EXPECT_TRUE(manifest.Probe(0x7e570001)); // no service_key: the class id
    EXPECT_TRUE(manifest.Probe(0x7ef70001)); // a component without interfaces is reachable by its key
    oru::objptr_t<oru_helpers::IServiceHolder> holder;
    ASSERT_EQ(manifest.fixture.locator->GetServiceHolder(0x7e570001, holder.put()), 0);
    const oru::string_t other_prefix("x");
    // The prefix is checked indirectly: trying to set a different one is answered with
    // false_result because one is already there.
    EXPECT_EQ(holder->SetTracePrefix(&other_prefix), oru::codes::false_result); // "prb" is set
}

TEST(ParseOSM, SameComponentTwiceIsAccepted) {
    Manifest manifest;
    // The second entry repeats both class and interface and also writes out a service_key of 0, so
    // neither the duplicate nor the explicit zero may raise an error.
    manifest.Write("<component " + good +
                   "><interface iid=\"0x7e57f00d\"/></component>\n"
                   "<component " +
                   good + " service_key=\"0\"><interface iid=\"0x7e57f00d\"/></component>\n");
    EXPECT_EQ(manifest.Parse(), nullptr);
    EXPECT_TRUE(manifest.Probe(0));
}

TEST(ParseOSM, ManifestFailuresThrowSystemExceptions) {
    struct Case {
        const char* content; // null: no file
        const char* message;
        oru::ResultCode code;
        std::int32_t line = 0; // 0: a line of the reader's own check, not compared
    };
    std::string deep; // a few thousand nested components: refused before it can exhaust the stack
    for (int i = 0; i < 4000; ++i)
        deep += "<component>";
    // The first three cases fail while the storage is being created, the other four on the module
    // name: a parent step, an absolute path, backslashes and an empty name. Those four carry a
    // valid clsid, so the name is the only thing left to object to.
    const Case cases[] = {
        {nullptr, "ParseOSM: Can't create XmlStorage", oru::codes::file_not_found, 125},
        {"<osm><component></osm>", "ParseOSM: Can't create XmlStorage", oru::codes::syntax_error, 125},
        {deep.c_str(), "ParseOSM: Can't create XmlStorage", oru::codes::syntax_error, 125},
        {"<osm><component module=\"../test_module_good\" clsid=\"1\"/></osm>",
         "ParseOSM: module '../test_module_good' is not a name inside the start folder",
         oru::codes::invalid_argument},
        {"<osm><component module=\"/usr/lib/x\" clsid=\"1\"/></osm>",
         "ParseOSM: module '/usr/lib/x' is not a name inside the start folder", oru::codes::invalid_argument},
        {"<osm><component module=\"a\\..\\b\" clsid=\"1\"/></osm>",
         "ParseOSM: module 'a\\..\\b' is not a name inside the start folder", oru::codes::invalid_argument},
        {"<osm><component module=\"\" clsid=\"1\"/></osm>",
         "ParseOSM: module '' is not a name inside the start folder", oru::codes::invalid_argument},
    };
    for (const Case& c : cases) {
        Manifest manifest;
        // Written straight to the path because these texts bring their own root element, or are
        // malformed on purpose. With null content the file never exists, which gives
        // file_not_found.
        if (c.content)
            std::ofstream(manifest.path) << c.content;
        const auto e = manifest.Parse();
        // A dynamic_cast of a null pointer gives null, so the assertion below also catches a Parse
        // that threw nothing.
        const auto* system = dynamic_cast<const oru::SystemException*>(e.get());
        ASSERT_NE(system, nullptr) << c.message;
        EXPECT_EQ(Narrow(system->Message()), c.message);
        EXPECT_EQ(system->Code(), c.code) << c.message;
        EXPECT_STREQ(system->File(), "rp_orv_tools/osmmisc");
        if (c.line != 0) {
            EXPECT_EQ(system->Line(), c.line) << c.message;
        }
    }
}

TEST(ParseOSM, WithoutTheXmlStorageFactory) {
    LocatorFixture fixture; // no base services
    try {
        ParseOSM(fixture.Locator(), u"config.osm");
        FAIL() << "no exception";
    } catch (const oru::SystemException& e) {
        EXPECT_EQ(Narrow(e.Message()), "ParseOSM: Can't get XmlStorageFatory");
        EXPECT_EQ(e.Code(), oru::codes::not_supported);
        EXPECT_EQ(e.Line(), 122);
    }
}

TEST(ParseOSM, UnreadableRequiredAttributesNameTheAttribute) {
    struct Case {
        const char* component;
        const char* message;
    };
    // A clsid that is not a number gives the same message as a missing one. The capitalised
    // Postbox entry shows that the skipped module names are matched with case, so its absent clsid
    // is an error.
    const Case cases[] = {
        {"<component clsid=\"1\"/>", "ParseOSM error GetValueAs for: module"},
        {"<component module=\"test_module_good\"/>", "ParseOSM error GetValueAs for: clsid"},
        {"<component module=\"test_module_good\" clsid=\"probe\"/>", "ParseOSM error GetValueAs for: clsid"},
        {"<component module=\"Postbox\"/>", "ParseOSM error GetValueAs for: clsid"}, // not skipped
    };
    for (const Case& c : cases) {
        Manifest manifest;
        manifest.Write(c.component);
        const auto e = manifest.Parse();
        const auto* error = dynamic_cast<const oru::RuntimeError*>(e.get());
        ASSERT_NE(error, nullptr) << c.component;
        EXPECT_EQ(Narrow(error->Message()), c.message);
        // Failures on module and clsid are thrown directly. Only later steps of a component are
        // wrapped around a nested cause, as the next test expects.
        EXPECT_EQ(error->Nested(), nullptr);
    }
}

TEST(ParseOSM, ComponentFailuresWrapTheCause) {
    struct Case {
        const char* component;
        const char* message;
        const char* nested;
        std::int32_t nested_line; // 0: not a system exception
    };
    // The outer message quotes the name attribute, or empty quotes when there is none, and the
    // nested exception holds the real cause. The first case fails on a missing iid, the others
    // while adding the services of a module.
    const Case cases[] = {
        {"<component module=\"test_module_good\" clsid=\"0x7e570001\"><interface/></component>",
         "ParseOSM error processing '' from module test_module_good", "ParseOSM error GetValueAs for: iid",
         0},
        {"<component module=\"test_module_missing\" clsid=\"5\" name=\"Gone\"/>",
         "ParseOSM error processing 'Gone' from module test_module_missing",
         "ParseOSM: oru_helpers::AddServices failed", 97},
        {"<component module=\"test_module_no_entry\" clsid=\"5\"/>",
         "ParseOSM error processing '' from module test_module_no_entry",
         "ParseOSM: oru_helpers::AddServices failed", 97},
    };
    for (const Case& c : cases) {
        Manifest manifest;
        // A good component comes first so that the final check can show there is no rollback: what
        // was registered before the failure remains usable.
        manifest.Write("<component " + good + "><interface iid=\"0x7e57f00d\"/></component>\n" + c.component);
        const auto e = manifest.Parse();
        const auto* error = dynamic_cast<const oru::RuntimeError*>(e.get());
        ASSERT_NE(error, nullptr) << c.component;
        EXPECT_EQ(Narrow(error->Message()), c.message);
        ASSERT_NE(error->Nested(), nullptr);
        EXPECT_EQ(Narrow(error->Nested()->Message()), c.nested);
        if (c.nested_line != 0) {
            EXPECT_EQ(error->Nested()->Line(), c.nested_line) << c.component;
        }
        EXPECT_TRUE(manifest.Probe(0)) << "the component before the failure stays registered";
    }
}

TEST(ParseOSM, FailedModuleLoadIsNotInitialized) {
    Manifest manifest;
    manifest.Write("<component module=\"test_module_text\" clsid=\"5\"/>");
    const auto e = manifest.Parse();
    ASSERT_NE(e, nullptr);
    // The code is carried by the nested exception, since the outer one is the wrapper that names
    // the component.
    const auto* nested = dynamic_cast<const oru::SystemException*>(e->Nested());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Code(), oru::codes::not_initialized);
}

// An XML storage factory of an outside module that answers success and hands out nothing, at the
// step `null_step`: the factory itself, the storage, or the storage's first node.
enum class NullStep { factory, storage, node };
// Read by both fake factories during ParseOSM. It is shared by the whole file, so each case
// assigns it before the call.
NullStep null_step = NullStep::factory;

// Claims one child node but opens it as null with a success code, so a caller that checks only the
// code would use a null pointer. The remaining methods answer not_implemented, so a path through
// them would not produce the expected code.
class NodelessStorage : public oru::IStorage {
public:
    using interfaces = oru::interface_list<oru::IStorage>;
    oru::ResultCode CreateNode(const char*, oru::IStorage**) override { return oru::codes::not_implemented; }
    oru::ResultCode RemoveNode(const char*) override { return oru::codes::not_implemented; }
    oru::ResultCode OpenNodeByIndex(std::uint32_t, oru::IStorage** node) override {
        *node = nullptr;
        return oru::codes::no_error;
    }
    oru::ResultCode OpenNode(const char*, oru::IStorage**) override { return oru::codes::not_implemented; }
    oru::ResultCode GetName(char*, std::uint32_t*) override { return oru::codes::not_implemented; }
    // Must not be 0, or there would be no node to open and the null result would go untested.
    oru::ResultCode CountNodes(std::uint32_t* count) override {
        *count = 1;
        return oru::codes::no_error;
    }
    oru::ResultCode GetNodeName(std::uint32_t, char*, std::uint32_t*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode CountValues(std::uint32_t*) override { return oru::codes::not_implemented; }
    oru::ResultCode GetValueName(std::uint32_t, char*, std::uint32_t*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode SetValue(const char*, const oru::types::variant_t&, oru::IValueConverter*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode GetValueByIndex(std::uint32_t, oru::types::variant_t&, oru::IValueConverter*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode GetValue(const char*, oru::types::variant_t&, oru::IValueConverter*) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode Flush() override { return oru::codes::not_implemented; }
};

class NullXmlStorageFactory : public oru::IXmlStorageFactory {
public:
    using interfaces = oru::interface_list<oru::IXmlStorageFactory>;
    oru::ResultCode CreateStorage(const char*, oru::IStorage**) override {
        return oru::codes::not_implemented;
    }
    // The file name is ignored, so no manifest is needed on disk. For the node step a real storage
    // object is returned and the null appears one call later.
    oru::ResultCode CreateStorageFromFile(const oru::wstring_t&, std::uint32_t,
                                          oru::IStorage** out) override {
        *out = null_step == NullStep::storage ? nullptr : oru::Object<NodelessStorage>::New(nullptr);
        return oru::codes::no_error;
    }
};

class NullFactoryFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;
    // New leaves one reference with this method and QueryInterface adds the caller's, so Release
    // leaves the object owned through out alone. If QueryInterface fails, the same Release
    // destroys it.
    oru::ResultCode CreateInstance(oru::IServiceLocator*, oru::iid_t iid, void** out) override {
        *out = nullptr;
        if (null_step == NullStep::factory)
            return oru::codes::no_error;
        auto* factory = oru::Object<NullXmlStorageFactory>::New(nullptr);
        const oru::ResultCode rc = factory->QueryInterface(iid, out);
        factory->Release();
        return rc;
    }
};

oru::ResultCode GetNullFactory(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out) {
    *out = oru::Object<NullFactoryFactory>::New(nullptr);
    return oru::codes::no_error;
}

TEST(ParseOSM, NothingHandedOutIsAFailedStep) {
    struct Case {
        NullStep step;
        const char* message;
        std::int32_t line;
    };
    const Case cases[] = {
        {NullStep::factory, "ParseOSM: Can't get XmlStorageFatory", 122},
        {NullStep::storage, "ParseOSM: Can't create XmlStorage", 125},
        {NullStep::node, "ParseOSM: Can't get node", 133},
    };
    for (const Case& c : cases) {
        LocatorFixture fixture;
        ASSERT_EQ(oru_helpers::AddClassFactory(fixture.Locator(), oru::base_services::xml_storage_factory,
                                               &GetNullFactory),
                  0);
        null_step = c.step;
        try {
            ParseOSM(fixture.Locator(), u"config.osm");
            // Unlike FAIL, this does not leave the test, so the remaining steps are still tried.
            ADD_FAILURE() << c.message << ": no exception";
        } catch (const oru::SystemException& e) {
            EXPECT_EQ(Narrow(e.Message()), c.message);
            EXPECT_EQ(e.Code(), oru::codes::unexpected) << c.message;
            EXPECT_EQ(e.Line(), c.line) << c.message;
        }
    }
}

} // namespace
