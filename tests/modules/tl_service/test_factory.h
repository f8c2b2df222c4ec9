// A factory for classes of the test program, registered with oru_helpers::AddClassFactory.
#pragma once

#include "rtl/object_factory.h"
#include "rtl/object_impl.h"

namespace tl_service_test {

template <class T>
class TestFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;

    oru::ResultCode CreateInstance(oru::IServiceLocator*, oru::iid_t iid, void** out) override {
        auto* object = oru::Object<T>::New(nullptr);
        const oru::ResultCode rc = object->QueryInterface(iid, out);
        object->Release();
        return rc;
    }

    // The get-factory callback of oru_helpers::AddClassFactory.
    static oru::ResultCode Get(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out) {
        *out = oru::Object<TestFactory>::New(nullptr);
        return 0;
    }

protected:
    ~TestFactory() = default;
};

} // namespace tl_service_test
