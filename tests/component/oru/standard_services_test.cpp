/*
 * Checks what AddStandardServices leaves in an empty locator: a named holder for each service
 * class, none for the factory-only classes, working XML storage factories and preset constructor
 * callers. Each test fills a fixture of its own, then inspects holders by class id or asks for the
 * services themselves.
 */
#include "util/standard_services.h"

#include "rtl/service_holder.h"
#include "rtl/storage.h"
#include "services/base_service_classes.h"
#include "services/thread_manager_construct.h"
#include "services/thread_pool_construct.h"
#include "services/xml_storage_factory.h"
#include "util/constructor_caller.h"

#include "locator_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace ids = oru::base_services;
using oru_test::LocatorFixture;

TEST(AddStandardServices, RegistersEveryRowWithItsNameAndIds) {
    LocatorFixture fixture;
    oru_helpers::AddStandardServices(fixture.Locator());
    struct Row {
        std::uint32_t clsid;
        const char* name;
    };
    const Row rows[] = {
        {ids::timer, "oru.services.Timer"},
        {ids::storage_serializer, "services.StorageSerializer"},
        {ids::xml_storage_factory, "services.XmlStorageFactory"},
        {ids::xml_storage_factory2, "services.XmlStorageFactory2"},
        {ids::struct_meta_info_registry, "oru.services.GlobalStructMetaInfoRegistry"},
        {ids::ps_factory_registry, "oru.services.GlobalPSFactoryRegistry"},
        {ids::memory_trace_channel, "oru.tracer.MemoryChannel"},
        {ids::thread_manager, "oru.threadpool.ThreadManager"},
        {ids::thread_pool, "services.ThreadPool"},
    };
    for (const Row& row : rows) {
        oru::objptr_t<oru_helpers::IServiceHolder> holder;
        // Stops the test on a missing row, because the next line reads the name through the
        // holder.
        ASSERT_EQ(fixture.locator->GetServiceHolder(row.clsid, holder.put()), 0) << row.name;
        EXPECT_STREQ(holder->GetName()->c_str(), row.name);
    }
    // The two factory-only rows have no service.
    for (std::uint32_t clsid : {ids::factory_only_1, ids::factory_only_2}) {
        oru::objptr_t<oru_helpers::IServiceHolder> holder;
        EXPECT_EQ(fixture.locator->GetServiceHolder(clsid, holder.put()), oru::codes::not_found);
    }
}

TEST(AddStandardServices, XmlStorageFactoriesComeFromTheModule) {
    LocatorFixture fixture;
    oru_helpers::AddStandardServices(fixture.Locator());
    // Key 0 finds the service by interface id, so this also shows that the id was registered with
    // it.
    auto factory = oru_test::Get<oru::IXmlStorageFactory>(fixture.Locator(), 0);
    ASSERT_TRUE(factory);
    oru::objptr_t<oru::IStorage> storage;
    // A missing file gives file_not_found and not not_implemented, so the factory really tried to
    // open the path.
    EXPECT_EQ(factory->CreateStorageFromFile(oru::wstring_t(u"/no/such/file.xml"), oru::xml_storage_read_only,
                                             storage.put()),
              oru::codes::file_not_found);
    EXPECT_TRUE(oru_test::Get<oru::IXmlStorageFactory2>(fixture.Locator(), 0));
    // A class the module does not build yet answers "Not implemented".
    oru::ResultCode rc = 0;
    // The returned pointer is dropped and rc alone matters. The timer has a holder but cannot be
    // built; without a holder the code would be interface_not_supported.
    oru_test::Get<oru::IObject>(fixture.Locator(), ids::timer, &rc, 0xccd50778);
    EXPECT_EQ(rc, oru::codes::not_implemented);
}

TEST(AddStandardServices, ThreadServicesHaveTheirConstructorCallers) {
    LocatorFixture fixture;
    oru_helpers::AddStandardServices(fixture.Locator());
    for (std::uint32_t key : {ids::thread_manager, ids::thread_pool}) {
        oru::objptr_t<oru_helpers::IServiceHolder> holder;
        ASSERT_EQ(fixture.locator->GetServiceHolder(key, holder.put()), 0);
        auto* other = oru::Object<
            oru_helpers::ConstuctorCaller<oru::IThreadPool1Construct, oru::ThreadPoolParams>>::New(nullptr);
        // The holder keeps the first caller it is given, so false_result shows that
        // AddStandardServices had already set one. The type of this second caller does not matter,
        // as it is turned down for both keys.
        EXPECT_EQ(holder->SetConstructorCaller(other, false), oru::codes::false_result) << std::hex << key;
        other->Release();
    }
}

} // namespace
