// Registration of a class of the bridge through a generic object factory.
#pragma once

#include "rtl/factory_registry.h"
#include "rtl/generic_object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"

namespace bridge {

// A new factory of class T (made by FactoryT) as oru::IObjectFactory: 0, or the failure's code
// (0x80000041 when it could not be made).
template <class FactoryT>
oru::ResultCode NewObjectFactory(oru::IObjectFactory** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        using Factory = oru::Object<FactoryT>;
        oru::objptr_t<Factory> factory = oru::objptr_t<Factory>::Attach(Factory::New(nullptr));
        return factory->QueryInterface(oru::IObjectFactory::IID, reinterpret_cast<void**>(out));
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

// The body of a creation callback registered with oru_helpers::AddClassFactory for class `own`: for
// that class a new factory made by FactoryT (NewObjectFactory's answer); for any other class no object
// and 0x80000043 "Not implemented".
template <class FactoryT>
oru::ResultCode FactoryOfClass(oru::clsid_t own, oru::clsid_t clsid, oru::IObjectFactory** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    if (clsid != own)
        return oru::codes::not_implemented;
    return NewObjectFactory<FactoryT>(out);
}

// An oru::GenericObjectFactory of T registered in the locator's oru::IFactoryRegistry under `clsid`:
// the registry's answer; 0x8000004b when the factory, its interface or the registry cannot be had.
template <class T>
oru::ResultCode RegisterGenericObjectFactory(oru::IServiceLocator* locator, oru::clsid_t clsid) noexcept {
    oru::objptr_t<oru::IObjectFactory> factory;
    if (oru::Failed(NewObjectFactory<oru::GenericObjectFactory<T>>(factory.put())) || !factory)
        return oru::codes::unspecified_error;
    oru::objptr_t<oru::IFactoryRegistry> registry;
    if (oru::Failed(oru::GetInterface(locator, 0, registry)))
        return oru::codes::unspecified_error;
    return registry->RegisterFactory(clsid, factory.get());
}

} // namespace bridge
