// oru_helpers::IConstuctorCaller: what a service holder uses to hand a new object its settings, or to
// have the object built with them through a module's create-object entry.
#pragma once

#include "rtl/object_factory.h"

namespace oru_helpers {

struct IConstuctorCaller : oru::IObject {
    static constexpr oru::iid_t IID = oru::iids::constructor_caller;

    // Gives `object`, just built by oru::IObjectFactory::CreateInstance, its settings.
    virtual oru::ResultCode Construct(oru::IObject* object) = 0;
    // Builds the object of `clsid` itself through `create`; on success `*out` holds the new object.
    virtual oru::ResultCode ConstructV2(oru::IServiceLocator* locator, oru::CreateObjectFunction create,
                                        oru::clsid_t clsid, oru::IObject** out) = 0;

protected:
    ~IConstuctorCaller() = default;
};

} // namespace oru_helpers
