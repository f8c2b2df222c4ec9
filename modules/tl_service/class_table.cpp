/*
 * Maps a class id to the function that makes the class's object factory. The rows are constant
 * data, so a lookup needs no set-up and no lock. FindClass gives back a row without calling
 * anything; the caller then tests make_factory and, when it is set, calls it with a locator to get
 * the factory.
 */
#include "class_table.h"

#include "base_service_factories.h"
#include "factories.h"
#include "services/base_service_classes.h"

#include <iterator>

namespace tl_service {
namespace {

namespace ids = oru::base_services;

// Every class id the framework registers from this module, in the order of its base-service list.
// Add a class by filling its row's function; keep one row per line.
constexpr ClassEntry classes[] = {
    {ids::timer, "oru.services.Timer", nullptr},
    {ids::sync_factory, "oru.services.SyncFactory", nullptr},
    {ids::allocator_factory, "oru.services.AllocatorFactory", nullptr},
    {ids::storage_serializer, "services.StorageSerializer", &MakeStorageSerializerFactory},
    {ids::binary_serializer, "services.BinarySerializer", nullptr},
    {ids::registry_storage_factory, "services.RegistryStorageFactory", nullptr},
    {ids::xml_storage_factory, "services.XmlStorageFactory", &MakeXmlStorageFactory},
    {ids::xml_storage_factory2, "services.XmlStorageFactory2", &MakeXmlStorageFactory2},
    {ids::json_storage_factory, "services.JsonStorageFactory", nullptr},
    {ids::values_free_storage_adapter_factory, "oru.ValuesFreeStorageAdapterFactory",
     &MakeValuesFreeAdapterFactory},
    {ids::struct_meta_info_registry, "oru.services.GlobalStructMetaInfoRegistry",
     &MakeMetaInfoRegistryFactory},
    {ids::ps_factory_registry, "oru.services.GlobalPSFactoryRegistry", &MakeStorageFactoryRegistryFactory},
    {ids::memory_trace_channel, "oru.tracer.MemoryChannel", &MakeMemoryTraceChannelFactory},
    {ids::factory_only_1, "(factory only)", nullptr},
    {ids::factory_only_2, "(factory only)", nullptr},
    {ids::thread_manager, "oru.threadpool.ThreadManager", &MakeThreadManagerFactory},
    {ids::thread_pool, "services.ThreadPool", &MakeThreadPoolFactory},
};

} // namespace

// Compares class ids only; names cannot serve as keys, since "(factory only)" stands in two rows.
// Null means an unknown class, which differs from a found row whose make_factory is null. The
// returned pointer refers to static data, so it stays valid and must not be freed.
const ClassEntry* FindClass(oru::clsid_t clsid) noexcept {
    for (const ClassEntry& entry : classes)
        if (entry.clsid == clsid)
            return &entry;
    return nullptr;
}

} // namespace tl_service
