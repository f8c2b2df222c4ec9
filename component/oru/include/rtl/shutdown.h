// oru::IShutdown: the end of an object's service life, before its last reference goes.
#pragma once

#include "rtl/object.h"

namespace oru {

struct IShutdown : IObject {
    static constexpr iid_t IID = iids::shutdown;

    // Lets go of everything the object holds on to; answers 0.
    virtual ResultCode Shutdown() = 0;

protected:
    ~IShutdown() = default;
};

} // namespace oru
