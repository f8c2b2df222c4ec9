// The storage-factory registry of tl_service ("oru.services.GlobalPSFactoryRegistry", class
// 0x59e90960): keeps the storage-factory providers (0xa96f285b) registered with it through
// 0x3e301f74. The system only registers providers; the registry's lookup (0x75d05098) and its own
// provider interface answer 0x80000043 "Not implemented".
#pragma once

#include "not_implemented_interface.h"
#include "rtl/object_impl.h"

#include "rtl/objptr.h"
#include "rtl/provider_registration.h"

#include <mutex>
#include <vector>

namespace tl_service {

using IStorageFactoryProvider = NotImplementedInterface<oru_helpers::storage_factory_provider_iid>;
using IStorageFactoryLookup = NotImplementedInterface<0x75d05098>;

class StorageFactoryRegistry : public IStorageFactoryProvider,
                               public IStorageFactoryLookup,
                               public oru_helpers::IStorageFactoryProviderRegistration {
public:
    using interfaces = oru::interface_list<IStorageFactoryProvider, IStorageFactoryLookup,
                                           oru_helpers::IStorageFactoryProviderRegistration>;

    // Keeps the provider (a reference added); 1 when it is registered already, 0x80000046 for null.
    oru::ResultCode RegisterProvider(oru::IObject* provider) override;

protected:
    ~StorageFactoryRegistry() = default;

private:
    std::mutex m_lock;
    std::vector<oru::objptr_t<oru::IObject>> m_providers;
};

} // namespace tl_service
