// The classes of tl_service: one row per base-service class id, each with the function that makes
// the class's object factory. A row without a function answers 0x80000043 "Not implemented".
#pragma once

#include "rtl/object_factory.h"
#include "rtl/service_locator.h"

namespace tl_service {

// Makes the object factory of one class: 0 and `*out` with one reference, or a failure.
using MakeFactoryFunction = oru::ResultCode (*)(oru::IServiceLocator* locator, oru::IObjectFactory** out);

struct ClassEntry {
    oru::clsid_t clsid;
    const char* name;
    MakeFactoryFunction make_factory; // null: not implemented
};

// The row of `clsid`, or null when the module does not know the class.
const ClassEntry* FindClass(oru::clsid_t clsid) noexcept;

} // namespace tl_service
