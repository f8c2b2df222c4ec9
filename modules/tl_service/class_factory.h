// The object factory of one of the module's classes: each CreateInstance builds a new counted
// object of T (simple policy; T's constructor takes the locator when it asks for one) and hands it
// out as the interface asked for.
#pragma once

#include "rtl/object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/service_locator.h"

#include <type_traits>

namespace tl_service {

template <class T>
class ClassFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;

    oru::ResultCode CreateInstance(oru::IServiceLocator* locator, oru::iid_t iid, void** out) override {
        if (!out)
            return oru::codes::invalid_argument;
        oru::Object<T>* object = nullptr;
        oru::ResultCode rc;
        if constexpr (std::is_constructible_v<T, oru::IServiceLocator*>)
            rc = oru::Object<T>::Create(locator, &object, locator);
        else
            rc = oru::Object<T>::Create(locator, &object);
        if (oru::Failed(rc) || !object)
            return oru::Failed(rc) ? rc : oru::codes::unexpected;
        rc = object->QueryInterface(iid, out);
        object->Release();
        return rc;
    }

protected:
    ~ClassFactory() = default;
};

// A class-table maker for ClassFactory<T>.
template <class T>
oru::ResultCode MakeClassFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    oru::Object<ClassFactory<T>>* factory = nullptr;
    const oru::ResultCode rc = oru::Object<ClassFactory<T>>::Create(locator, &factory);
    if (oru::Failed(rc) || !factory)
        return oru::Failed(rc) ? rc : oru::codes::unexpected;
    *out = factory;
    return oru::codes::no_error;
}

} // namespace tl_service
