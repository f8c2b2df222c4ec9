/*
 * Creates instances of one class id in two ways: through a factory object fetched by function, or
 * by calling a creation function directly. Both treat success with a null object as unexpected,
 * and temporary references are released when the smart pointers leave scope.
 */
#include "util/factory_impl.h"

#include "rtl/objptr.h"

namespace oru_helpers {

oru::ResultCode FactoryImpl::CreateInstance(oru::IServiceLocator* locator, oru::iid_t iid, void** out) {
    if (!m_get_factory)
        return oru::codes::not_implemented;
    oru::objptr_t<oru::IObjectFactory> factory;
    const oru::ResultCode rc = m_get_factory(locator, m_clsid, factory.put());
    if (oru::Failed(rc))
        return rc;
    if (!factory)
        return oru::codes::unexpected;
    return factory->CreateInstance(locator, iid, out);
}

oru::ResultCode FactoryImpl::CreateObject(oru::IServiceLocator* locator, IConstuctorCaller* caller,
                                          oru::iid_t iid, void** out) {
    if (!m_create_object)
        return oru::codes::class_not_found;
    oru::objptr_t<oru::IObject> object;
    oru::ResultCode rc;
    // A caller object builds its own parameters in ConstructV2; without one, they carry just the
    // locator.
    if (caller) {
        rc = caller->ConstructV2(locator, m_create_object, m_clsid, object.put());
    } else {
        oru::CreationParameters parameters;
        parameters.locator = locator;
        rc = m_create_object(m_clsid, &parameters, object.put());
        if (parameters.stored_object)
            parameters.stored_object->Release();
    }
    if (oru::Failed(rc))
        return rc;
    if (!object)
        return oru::codes::unexpected;
    // The caller's reference comes from this query. The local one is dropped on return, so an
    // object that lacks the interface does not outlive the call through it.
    return object->QueryInterface(iid, out);
}

} // namespace oru_helpers
