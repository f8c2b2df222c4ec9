// The module's export, loaded as the framework loads it.
#include "rtl/object_factory.h"
#include "rtl/objptr.h"
#include "services/base_service_classes.h"
#include "services/xml_storage_factory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

namespace ids = oru::base_services;

// Loads the module afresh for each test. Objects obtained from it must be gone before TearDown
// closes it, because their code lives there.
class Module : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes a missing symbol fail here and not at a later call; RTLD_LOCAL keeps the
        // module's symbols from serving libraries loaded afterwards.
        handle = dlopen(TL_SERVICE_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = reinterpret_cast<oru::GetObjectFactoryFunction>(dlsym(handle, "oruGetObjectFactory"));
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the handle may be null.
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    oru::GetObjectFactoryFunction entry = nullptr;
};

TEST_F(Module, ExportsOnlyItsEntry) {
    // dlsym searches the module's dependencies as well, so neither name may come from a library it
    // links to. It takes linker names, hence the mangled form of the C++ function.
    EXPECT_EQ(dlsym(handle, "oruCreateObject"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN3oru14CreateInstanceEPNS_15IServiceLocatorEjjPPv"), nullptr); // the framework
}

TEST_F(Module, ClassesNotBuiltAnswerNotImplemented) {
    for (std::uint32_t clsid : {ids::timer, ids::sync_factory, ids::allocator_factory, ids::binary_serializer,
                                ids::registry_storage_factory, ids::json_storage_factory, ids::factory_only_1,
                                ids::factory_only_2, 0x12345678u}) {
        // Starts as a non-null dummy that is never dereferenced, so the null check below proves
        // that the entry cleared it.
        oru::IObjectFactory* factory = reinterpret_cast<oru::IObjectFactory*>(1);
        EXPECT_EQ(entry(nullptr, clsid, &factory), oru::codes::not_implemented) << std::hex << clsid;
        EXPECT_EQ(factory, nullptr);
    }
}

TEST_F(Module, XmlStorageFactoriesAnswerTheirInterfaces) {
    struct Case {
        std::uint32_t clsid;
        oru::iid_t iid;
    };
    for (const Case& c : {Case{ids::xml_storage_factory, oru::IXmlStorageFactory::IID},
                          Case{ids::xml_storage_factory2, oru::IXmlStorageFactory2::IID}}) {
        oru::objptr_t<oru::IObjectFactory> factory;
        ASSERT_EQ(entry(nullptr, c.clsid, factory.put()), 0);
        void* raw = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, c.iid, &raw), 0);
        // CreateInstance hands over one reference, which is given back here through the base
        // interface.
        static_cast<oru::IObject*>(raw)->Release();
        // The factory itself is good, so the refusal concerns only the unknown interface id.
        EXPECT_EQ(factory->CreateInstance(nullptr, 0x12345678, &raw), oru::codes::interface_not_supported);
    }
}

} // namespace
