// tl_service::ServiceFactory<T>: the object factory of one of the module's classes whose objects need
// nothing of the locator at creation: each CreateInstance makes a new counted T on the program's heap
// and hands it out as the interface asked for.
#pragma once

#include "rtl/exception_to_result.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"

namespace tl_service {

template <class T>
class ServiceFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;

    oru::ResultCode CreateInstance(oru::IServiceLocator* locator, oru::iid_t iid, void** out) override {
        if (!out)
            return oru::codes::invalid_argument;
        oru::Object<T>* object = nullptr;
        const oru::ResultCode rc = oru::Object<T>::Create(locator, &object);
        if (oru::Failed(rc))
            return rc;
        const oru::ResultCode answer = object->QueryInterface(iid, out);
        object->Release();
        return answer;
    }

    // A new factory of T with one reference into `*out`.
    static oru::ResultCode Make(oru::IObjectFactory** out) noexcept {
        if (!out)
            return oru::codes::invalid_argument;
        try {
            *out = oru::Object<ServiceFactory>::New(nullptr);
        } catch (...) {
            return oru::CurrentExceptionToResult();
        }
        return oru::codes::no_error;
    }

protected:
    ~ServiceFactory() = default;
};

} // namespace tl_service
