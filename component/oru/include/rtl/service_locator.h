// oru::IServiceLocator: how framework objects find the allocator, the tracer and the services.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

struct IServiceLocator : IObject {
    static constexpr iid_t IID = 0x84b5bc07;

    // Interface `iid` of a service: with key 0 the service is found by the interface id, with any
    // other key the service registered under that key answers. On success `*out` holds one reference.
    virtual ResultCode GetInterface(iid_t iid, std::uint32_t key, void** out) = 0;

protected:
    ~IServiceLocator() = default;
};

} // namespace oru
