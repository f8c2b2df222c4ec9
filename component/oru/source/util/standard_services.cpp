#include "util/standard_services.h"

#include "rtl/object_impl.h"
#include "services/base_service_classes.h"
#include "services/thread_manager_construct.h"
#include "services/thread_pool_construct.h"
#include "util/constructor_caller.h"
#include "util/module_factory.h"
#include "util/service_registration.h"

#include <initializer_list>

namespace oru_helpers {
namespace {

namespace ids = oru::base_services;

struct ServiceRow {
    const char* name; // null: the factory only, no service
    oru::clsid_t clsid;
    std::initializer_list<std::uint32_t> iids;
};

// The settings the thread manager and the thread pool are built with.
constexpr oru::ThreadManagerSettings thread_manager_settings{10000000, 60000};
constexpr oru::ThreadPoolParams thread_pool_params{0, 8, 0, false, 0, 0, 0x1000000, 100};

template <class IConstruct, class Settings>
void AddConstructor(oru::IServiceLocator* locator, std::uint32_t key, const Settings& settings) {
    using Caller = oru::Object<ConstuctorCaller<IConstruct, Settings>>;
    Caller* created = nullptr;
    if (oru::Failed(Caller::Create(locator, &created)) || !created)
        return;
    oru::objptr_t<Caller> caller = oru::objptr_t<Caller>::Attach(created);
    if (!oru::Failed(caller->SetSettings(settings)))
        AddClassConstructor(locator, key, caller.get());
}

void AddRow(oru::IServiceLocator* locator, const ServiceRow& row) {
    if (oru::Failed(AddModuleFactory(locator, row.clsid, base_services_module)) || !row.name)
        return;
    AddServices(locator, row.clsid, IdList(row.iids), nullptr, 0, row.name);
}

} // namespace

void AddStandardServices(oru::IServiceLocator* locator) noexcept {
    static const ServiceRow rows[] = {
        {"oru.services.Timer", ids::timer, {0xccd50778}},
        {"oru.services.SyncFactory", ids::sync_factory, {0x4ecb4ca0}},
        {"oru.services.AllocatorFactory", ids::allocator_factory, {0x8b877874}},
        {"services.StorageSerializer", ids::storage_serializer, {0x16fb48d6, 0x7cc64bff}},
        {"services.BinarySerializer", ids::binary_serializer, {0x239fc1db}},
        {"services.RegistryStorageFactory", ids::registry_storage_factory, {0x65507d11}},
        {"services.XmlStorageFactory", ids::xml_storage_factory, {0x570372fa}},
        {"services.XmlStorageFactory2", ids::xml_storage_factory2, {0x47eaa67d}},
        {"services.JsonStorageFactory", ids::json_storage_factory, {0x2d52630a}},
        {"oru.ValuesFreeStorageAdapterFactory", ids::values_free_storage_adapter_factory, {0xcfd465f9}},
        {"oru.services.GlobalStructMetaInfoRegistry",
         ids::struct_meta_info_registry,
         {0xa53230cb, 0xfe7da4e6, 0x9f0effd8}},
        {"oru.services.GlobalPSFactoryRegistry",
         ids::ps_factory_registry,
         {0xa96f285b, 0x75d05098, 0x3e301f74}},
        {"oru.tracer.MemoryChannel", ids::memory_trace_channel, {0x029286c5, 0xc0d69049}},
        {nullptr, ids::factory_only_1, {}},
        {nullptr, ids::factory_only_2, {}},
        {"oru.threadpool.ThreadManager", ids::thread_manager, {0x7e948c48, 0xfe5341d4, 0x58fa01bf}},
        {"services.ThreadPool", ids::thread_pool, {0x0bad44eb}},
    };
    for (const ServiceRow& row : rows) {
        try {
            AddRow(locator, row);
            if (row.clsid == ids::thread_manager)
                AddConstructor<oru::IThreadManagerConstruct>(locator, ids::thread_manager,
                                                             thread_manager_settings);
            else if (row.clsid == ids::thread_pool)
                AddConstructor<oru::IThreadPool1Construct>(locator, ids::thread_pool, thread_pool_params);
        } catch (...) {
            // out of memory for a row's id list: that row is left out
        }
    }
}

} // namespace oru_helpers
