// oru::GenericObject2Factory: the counted factory of one of the system's own classes whose objects
// live on the process heap.
//
// CreateInstance builds T(locator) on the process heap, asks it for the interface and drops its own
// reference, so a refused interface destroys the new object again and on success the caller holds
// the only reference. An exception while creating is traced through the locator's tracer with the
// context text "Object2Factory" and returned as its code. The factory itself is a simple-policy
// object answering 0 and oru::IObjectFactory.
#pragma once

#include "rtl/exception_to_result.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"

namespace oru {

// The context text of a creation failure's trace line.
constexpr const char* object2_factory_context = "Object2Factory";

template <class T>
class GenericObject2Factory : public IObjectFactory {
public:
    using interfaces = interface_list<IObjectFactory>;
    using ObjectT = Object<T, abi_v2_allocator>;
    static_assert(detail::InitialReferences<T>::value == 1, "the factory drops the creation reference");

    ResultCode CreateInstance(IServiceLocator* locator, iid_t iid, void** out) override {
        try {
            objptr_t<ObjectT> object = objptr_t<ObjectT>::Attach(ObjectT::New(locator, locator));
            return object->QueryInterface(iid, out);
        } catch (...) {
            return HandleCurrentException(locator, object2_factory_context);
        }
    }

protected:
    ~GenericObject2Factory() = default;
};

} // namespace oru
