/*
 * Keeps each provider as a counted reference in a list guarded by one mutex. The duplicate search
 * and the append share one lock, so two threads registering the same pointer cannot both add it;
 * the later one gets false_result.
 */
#include "storage_factory_registry.h"

#include "base_service_factories.h"
#include "class_factory.h"

namespace tl_service {

oru::ResultCode StorageFactoryRegistry::RegisterProvider(oru::IObject* provider) {
    if (!provider)
        return oru::codes::invalid_argument;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& known : m_providers)
            if (known.get() == provider)
                return oru::codes::false_result;
        m_providers.emplace_back(provider);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::no_error;
}

oru::ResultCode MakeStorageFactoryRegistryFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<StorageFactoryRegistry>(locator, out);
}

} // namespace tl_service
