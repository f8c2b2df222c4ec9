/*
 * Loads test modules through AddModuleFactory and checks which entry of the module builds the
 * object, what is traced when loading fails, and when the library is unloaded. Probes answer 42
 * when built through the module's factory and 7 through its create-object entry, so the answer
 * reveals the path. The module files are looked for in the folder of the test program, which the
 * first tests establish. Each locator fixture has its own registry, and its end releases the
 * factories registered there.
 */
#include "util/module_factory.h"

#include "rtl/factory_registry.h"
#include "system/filesystem.h"
#include "util/service_registration.h"

#include "locator_fixture.h"
#include "probe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <libgen.h>
#include <string>
#include <unistd.h>

namespace {

using oru_test::LocatorFixture;
using oru_test::probe_clsid;

// Gives the start folder as a UTF-8 string, ready for dlopen and for comparing with system paths.
std::string StartFolder() {
    oru::wstring_t folder;
    EXPECT_EQ(oru_helpers::GetStartDirectory(folder), 0);
    const oru::string_t utf8 = oru::filesystem::ToSystemPath(folder);
    return std::string(utf8.data(), utf8.size());
}

// Widens byte by byte, which is correct for ASCII paths only.
std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// True while the module file is loaded in the process.
bool IsLoaded(const std::string& file) {
    // RTLD_NOLOAD never loads the file; it yields a handle only if the library is already in the
    // process. That handle counts as one more load, so it must be closed or the check itself would
    // keep the module alive.
    void* handle = dlopen((StartFolder() + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Fetches the registered factory itself, so that a test can call its CreateInstance directly,
// without the path a service holder takes.
oru::objptr_t<oru::IObjectFactory> Factory(LocatorFixture& fixture, oru::clsid_t clsid) {
    oru::objptr_t<oru::IFactoryRegistry> registry;
    EXPECT_EQ(oru::GetInterface(fixture.Locator(), 0, registry), 0);
    oru::objptr_t<oru::IObjectFactory> factory;
    EXPECT_EQ(registry->GetFactory(clsid, factory.put()), 0);
    return factory;
}

TEST(GetStartDirectory, IsTheFolderOfTheProgramFile) {
    char program[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the one byte held back supply it.
    // dirname may change its argument, so the buffer is not const.
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    EXPECT_EQ(StartFolder(), std::string(dirname(program)));
}

TEST(StartDirectoryOf, KeepsTheFolderOfAProgramPath) {
    // The last separator of either kind ends the folder. It is dropped, except where it is the
    // root: "/replivo-gui" gives "/", and "C:\\x.exe" keeps "C:\\". A bare drive prefix is a
    // folder too, but a name alone has none.
    const struct {
        const char16_t* program;
        const char16_t* folder; // null: no folder
    } cases[] = {
        {u"/opt/replivo/replivo-gui", u"/opt/replivo"},
        {u"/replivo-gui", u"/"},
        {u"C:\\x.exe", u"C:\\"},
        {u"C:\\Program Files\\Replivo\\replivo-gui.exe", u"C:\\Program Files\\Replivo"},
        {u"C:/Replivo/replivo-gui.exe", u"C:/Replivo"},
        {u"C:x.exe", u"C:"},
        {u"dir\\sub/replivo-gui", u"dir\\sub"},
        {u"replivo-gui", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        // Preset so that the failing cases can show that the output is left untouched.
        oru::wstring_t folder(u"kept");
        const oru::ResultCode rc = oru_helpers::StartDirectoryOf(oru::wstring_t(c.program), folder);
        if (c.folder) {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(folder == oru::wstring_t(c.folder)) << oru::filesystem::ToSystemPath(folder).c_str();
        } else {
            EXPECT_EQ(rc, oru::codes::path_not_found);
            EXPECT_TRUE(folder == oru::wstring_t(u"kept"));
        }
    }
}

TEST(MakeModuleFileName, AppendsTheLibrarySuffix) {
    EXPECT_TRUE(oru_helpers::MakeModuleFileName(u"tl_service") == oru::wstring_t(u"tl_service.so"));
    // The dot in the folder name is not taken for an extension; the suffix is simply appended.
    EXPECT_TRUE(oru_helpers::MakeModuleFileName(u"/opt/a.b/mod") == oru::wstring_t(u"/opt/a.b/mod.so"));
}

TEST(AddModuleFactory, RefusedModulesAreTracedAndNotInitialized) {
    struct Case {
        const char16_t* name;
        const char* error; // the traced system result code
    };
    const Case cases[] = {
        {u"test_module_missing", "126"},
        {u"test_module_text", "126"},     // not a library
        {u"test_module_no_entry", "127"}, // the create-object lookup's error
        {nullptr, "87"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the traces apart and the registry empty. All cases
        // return the same code, so only the traced number tells the reasons apart.
        LocatorFixture fixture;
        EXPECT_EQ(oru_helpers::AddModuleFactory(fixture.Locator(), probe_clsid, c.name),
                  oru::codes::not_initialized);
        const std::string shown =
            c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))
                   : std::string("(null)");
        EXPECT_TRUE(oru_test::HasLine(fixture.Lines(), "ERR\tFailed to load module '" + shown +
                                                           "': system result code: " + c.error))
            << shown;
        oru::objptr_t<oru::IFactoryRegistry> registry;
        ASSERT_EQ(oru::GetInterface(fixture.Locator(), 0, registry), 0);
        oru::objptr_t<oru::IObjectFactory> factory;
        // A refused module must not leave a factory behind in the registry.
        EXPECT_EQ(registry->GetFactory(probe_clsid, factory.put()), oru::codes::not_supported);
    }
    // This library could be opened and failed only at the entry lookup, so it has to be unloaded
    // again.
    EXPECT_FALSE(IsLoaded("test_module_no_entry.so"));
}

TEST(AddModuleFactory, GetFactoryEntryBuildsThroughTheModulesFactory) {
    LocatorFixture fixture;
    ASSERT_EQ(oru_helpers::AddModuleFactory(fixture.Locator(), probe_clsid, u"test_module_good"), 0);
    void* raw = nullptr;
    ASSERT_EQ(Factory(fixture, probe_clsid)->CreateInstance(fixture.Locator(), oru_test::IProbe::IID, &raw),
              0);
    auto probe = oru::objptr_t<oru_test::IProbe>::Attach(static_cast<oru_test::IProbe*>(raw));
    EXPECT_EQ(probe->Answer(), oru_test::factory_answer);
}

TEST(AddModuleFactory, ServicesPreferTheCreateObjectEntry) {
    // A holder builds through the second path first: the create-object entry when the module has one.
    struct Case {
        const char16_t* name;
        int answer;
    };
    // The first module has both entries and could answer 42; getting 7 shows that the
    // create-object entry is preferred.
    for (const Case& c : {Case{u"test_module_good", oru_test::create_object_answer},
                          Case{u"test_module_create_only", oru_test::create_object_answer}}) {
        LocatorFixture fixture;
        ASSERT_EQ(oru_helpers::AddModuleFactory(fixture.Locator(), probe_clsid, c.name), 0);
        ASSERT_EQ(
            oru_helpers::AddServices(fixture.Locator(), probe_clsid, oru_test::Ids({oru_test::IProbe::IID})),
            0);
        auto probe = oru_test::Get<oru_test::IProbe>(fixture.Locator(), 0);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->Answer(), c.answer);
    }
}

TEST(AddModuleFactory, CreateOnlyModuleHasNoFirstPath) {
    LocatorFixture fixture;
    ASSERT_EQ(oru_helpers::AddModuleFactory(fixture.Locator(), probe_clsid, u"test_module_create_only"), 0);
    void* raw = nullptr;
    // The registry path needs the get-factory entry. The module is accepted on adding, and its
    // absence shows only here.
    EXPECT_EQ(Factory(fixture, probe_clsid)->CreateInstance(fixture.Locator(), oru_test::IProbe::IID, &raw),
              oru::codes::not_implemented);
}

TEST(AddModuleFactory, SecondFactoryForAClassIsDroppedAndUnloadsOnce) {
    {
        LocatorFixture fixture;
        // The full path and the bare name lead to the same library, and the class id is the same,
        // so the second factory is refused with false_result and gives back its own load.
        const std::string full = StartFolder() + "/test_module_good";
        ASSERT_EQ(oru_helpers::AddModuleFactory(fixture.Locator(), probe_clsid, Wide(full).c_str()), 0);
        EXPECT_EQ(oru_helpers::AddModuleFactory(fixture.Locator(), probe_clsid, u"test_module_good"),
                  oru::codes::false_result);
        // The first factory still holds its load of the module.
        EXPECT_TRUE(IsLoaded("test_module_good.so"));
    }
    // The locator's end releases the kept factory, and with it the last load.
    EXPECT_FALSE(IsLoaded("test_module_good.so"));
}

} // namespace
