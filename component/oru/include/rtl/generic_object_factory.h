// oru::GenericObjectFactory: the counted factory of one of the system's own classes.
//
// CreateInstance builds the object (by default with the locator policy), runs the class's
// initialisation step `ResultCode Initialize()` (a failure releases the object and is returned), then
// asks it for the interface and drops its own reference, so that on success the caller holds the only
// one. The factory itself is a simple-policy object answering 0 and oru::IObjectFactory.
#pragma once

#include "rtl/exception_to_result.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"

namespace oru {

template <class T, class ObjectT = Object<T, LocatorObjectFactory>>
class GenericObjectFactory : public IObjectFactory {
public:
    using interfaces = interface_list<IObjectFactory>;

    ResultCode CreateInstance(IServiceLocator* locator, iid_t iid, void** out) override {
        ObjectT* object = nullptr;
        ResultCode rc = ObjectT::Create(locator, &object);
        if (Failed(rc) || !object)
            return Failed(rc) ? rc : codes::unexpected;
        try {
            rc = object->Initialize();
        } catch (...) {
            rc = CurrentExceptionToResult();
        }
        if (!Failed(rc))
            rc = object->QueryInterface(iid, out);
        object->Release();
        return rc;
    }

protected:
    ~GenericObjectFactory() = default;
};

} // namespace oru
