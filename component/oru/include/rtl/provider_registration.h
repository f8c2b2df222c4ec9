// The registration services of the base services' two global registries: a class that provides
// structure meta-information (interface 0xa53230cb) or storage factories (interface 0xa96f285b) is
// handed to them instead of being registered as a service. Only the first operation of each is called.
#pragma once

#include "rtl/object.h"

namespace oru_helpers {

// Class ids of the two registries, which register as ordinary services.
constexpr oru::clsid_t struct_meta_info_registry_clsid = 0xd7f83506;
constexpr oru::clsid_t storage_factory_registry_clsid = 0x59e90960;

// Interface ids a provider class lists.
constexpr oru::iid_t meta_info_provider_iid = 0xa53230cb;
constexpr oru::iid_t storage_factory_provider_iid = 0xa96f285b;

struct IMetaInfoProviderRegistration : oru::IObject {
    static constexpr oru::iid_t IID = 0x9f0effd8;
    // `provider` is the provider object as interface 0xa53230cb (borrowed).
    virtual oru::ResultCode RegisterProvider(oru::IObject* provider) = 0;

protected:
    ~IMetaInfoProviderRegistration() = default;
};

struct IStorageFactoryProviderRegistration : oru::IObject {
    static constexpr oru::iid_t IID = 0x3e301f74;
    // `provider` is the provider object as interface 0xa96f285b (borrowed).
    virtual oru::ResultCode RegisterProvider(oru::IObject* provider) = 0;

protected:
    ~IStorageFactoryProviderRegistration() = default;
};

} // namespace oru_helpers
