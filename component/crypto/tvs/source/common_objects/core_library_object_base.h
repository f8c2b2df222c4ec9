// The base of every object-layer class that holds core objects: it keeps the core's library
// initialisation count raised for as long as the object lives.
//
// A derived class stores its tracer first (in a base before this one), so the tracer is there to
// report a failure and is released only after this base's step on destruction.
#pragma once

#include "rtl/tracer.h"

namespace crypto::tvs::common_objects {

class CoreLibraryObjectBase {
public:
    // Raises the count; below 0 or above 1,000,000,000 it traces the failure and throws
    // oru::ResultCodeException with 0x8000006a.
    explicit CoreLibraryObjectBase(oru::ITracer* tracer);
    // Lowers the count while it is above 0.
    ~CoreLibraryObjectBase();
    CoreLibraryObjectBase(const CoreLibraryObjectBase&) = delete;
    CoreLibraryObjectBase& operator=(const CoreLibraryObjectBase&) = delete;
};

} // namespace crypto::tvs::common_objects
