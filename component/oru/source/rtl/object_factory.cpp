/*
 * Creates an object by class id in two steps: the locator supplies a factory registry and the
 * registry a factory; a registry that succeeds without giving one yields not_supported.
 */
#include "rtl/object_factory.h"

#include "rtl/factory_registry.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"

namespace oru {

ResultCode CreateInstance(IServiceLocator* locator, clsid_t clsid, iid_t iid, void** out) noexcept {
    objptr_t<IFactoryRegistry> registry;
    ResultCode rc = GetInterface(locator, 0, registry);
    if (Failed(rc))
        return rc;
    objptr_t<IObjectFactory> factory;
    rc = registry->GetFactory(clsid, factory.put());
    if (Failed(rc))
        return rc;
    if (!factory)
        return codes::not_supported;
    return factory->CreateInstance(locator, iid, out);
}

} // namespace oru
