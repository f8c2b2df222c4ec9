#include "util/service_registration.h"

#include "rtl/factory_registry.h"
#include "rtl/locator_controller.h"
#include "rtl/object_impl.h"
#include "rtl/provider_registration.h"
#include "rtl/service_holder.h"
#include "util/constructor_caller_v2.h"
#include "util/factory_impl.h"
#include "util/service_holder_impl.h"

namespace oru_helpers {

namespace {

// Creates the class as the provider interface and hands it to the registration service's first
// operation.
template <class Registration>
oru::ResultCode RegisterProvider(oru::IServiceLocator* locator, oru::clsid_t clsid, oru::iid_t provider_iid) {
    oru::objptr_t<Registration> registration;
    oru::ResultCode rc = oru::GetInterface(locator, 0, registration);
    if (oru::Failed(rc))
        return rc;
    void* raw = nullptr;
    rc = oru::CreateInstance(locator, clsid, provider_iid, &raw);
    if (oru::Failed(rc))
        return rc;
    auto provider = oru::objptr_t<oru::IObject>::Attach(static_cast<oru::IObject*>(raw));
    return registration->RegisterProvider(provider.get());
}

// The walk over the ids: 0x8000004c when no provider id is listed, else the first failure (which
// ends the walk, whatever its code) or the last registration's answer.
oru::ResultCode RegisterProviders(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                  const oru::types::vector_t<std::uint32_t>& iids) {
    oru::ResultCode rc = oru::codes::not_found;
    for (std::uint32_t iid : iids) {
        if (iid == meta_info_provider_iid)
            rc = RegisterProvider<IMetaInfoProviderRegistration>(locator, clsid, iid);
        else if (iid == storage_factory_provider_iid)
            rc = RegisterProvider<IStorageFactoryProviderRegistration>(locator, clsid, iid);
        else
            continue;
        if (oru::Failed(rc))
            break;
    }
    return rc;
}

template <class Apply>
oru::ResultCode WithHolder(oru::IServiceLocator* locator, std::uint32_t key, Apply apply) {
    oru::objptr_t<ILocatorController> controller;
    oru::ResultCode rc = oru::GetInterface(locator, 0, controller);
    if (oru::Failed(rc))
        return rc;
    oru::objptr_t<IServiceHolder> holder;
    rc = controller->GetServiceHolder(key, holder.put());
    if (oru::Failed(rc))
        return rc;
    if (!holder)
        return oru::codes::not_found;
    return apply(holder.get());
}

} // namespace

oru::types::vector_t<std::uint32_t> IdList(const std::uint32_t* first, const std::uint32_t* last) {
    oru::types::vector_t<std::uint32_t> ids;
    for (; first != last; ++first)
        ids.push_back(*first);
    return ids;
}

oru::ResultCode AddServices(oru::IServiceLocator* locator, oru::clsid_t clsid,
                            const oru::types::vector_t<std::uint32_t>& iids, oru::IObject* object,
                            std::uint32_t key, const char* name) noexcept {
    try {
        if (clsid != struct_meta_info_registry_clsid && clsid != storage_factory_registry_clsid &&
            !oru::Failed(RegisterProviders(locator, clsid, iids)))
            return oru::codes::no_error;
        if (key == 0)
            key = clsid;
        oru::objptr_t<ILocatorController> controller;
        oru::ResultCode rc = oru::GetInterface(locator, 0, controller);
        if (oru::Failed(rc))
            return rc;
        oru::Object<ServiceHolderImpl>* holder = nullptr;
        rc = oru::Object<ServiceHolderImpl>::Create(locator, &holder, clsid, key, object, name);
        if (oru::Failed(rc))
            return rc;
        auto held = oru::objptr_t<IServiceHolder>::Attach(holder);
        return controller->AddServices(key, &iids, held.get());
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode AddClassFactory(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                oru::GetObjectFactoryFunction get_factory) noexcept {
    oru::Object<FactoryImpl>* made = nullptr;
    if (oru::Failed(oru::Object<FactoryImpl>::Create(locator, &made, clsid, get_factory, nullptr)))
        return oru::codes::unspecified_error;
    auto held = oru::objptr_t<oru::IObjectFactory>::Attach(made);
    oru::objptr_t<oru::IObjectFactory> factory;
    if (oru::Failed(oru::QueryInterface(held.get(), factory)))
        return oru::codes::unspecified_error;
    oru::objptr_t<oru::IFactoryRegistry> registry;
    if (oru::Failed(oru::GetInterface(locator, 0, registry)))
        return oru::codes::unspecified_error;
    return registry->RegisterFactory(clsid, factory.get());
}

oru::ResultCode AddClassConstructor(oru::IServiceLocator* locator, std::uint32_t key,
                                    IConstuctorCaller* caller) noexcept {
    return WithHolder(locator, key,
                      [&](IServiceHolder* holder) { return holder->SetConstructorCaller(caller, false); });
}

oru::ResultCode AddClassConstructorV2(oru::IServiceLocator* locator, oru::IObject* settings_data) noexcept {
    oru::detail::ObjectImpl<ConstuctorCallerBaseV2, oru::abi_v2_allocator>* caller = nullptr;
    if (oru::Failed(oru::detail::ObjectImpl<ConstuctorCallerBaseV2, oru::abi_v2_allocator>::Create(
            nullptr, &caller, nullptr, settings_data)))
        return oru::codes::out_of_memory;
    auto held = oru::objptr_t<IConstuctorCaller>::Attach(caller);
    return AddClassConstructor(locator, crl_provider_key, held.get());
}

oru::ResultCode AddServiceDepends(oru::IServiceLocator* locator, std::uint32_t key,
                                  const oru::types::vector_t<std::uint32_t>& keys) noexcept {
    return WithHolder(locator, key, [&](IServiceHolder* holder) { return holder->SetDependencies(&keys); });
}

oru::ResultCode AddServiceTracePrefix(oru::IServiceLocator* locator, std::uint32_t key,
                                      const oru::string_t& prefix) noexcept {
    return WithHolder(locator, key, [&](IServiceHolder* holder) { return holder->SetTracePrefix(&prefix); });
}

} // namespace oru_helpers
