// oru::IFactoryRegistry: the class factories of a service locator, one per class id.
#pragma once

#include "rtl/object.h"

namespace oru {

struct IObjectFactory;

struct IFactoryRegistry : IObject {
    static constexpr iid_t IID = iids::factory_registry;

    // 0 when the factory was added (one reference kept); 1 when the class id already has one (the old
    // one stays, the new one is not kept); 0x80000041 when memory runs out.
    virtual ResultCode RegisterFactory(clsid_t clsid, IObjectFactory* factory) = 0;
    // 0 when a factory was removed (its reference released), 1 when there was none.
    virtual ResultCode UnregisterFactory(clsid_t clsid) = 0;
    // 0 with one reference added; 0x80000042 when the class id has none.
    virtual ResultCode GetFactory(clsid_t clsid, IObjectFactory** out) = 0;

protected:
    ~IFactoryRegistry() = default;
};

} // namespace oru
