// oru::IServiceLocator: how framework objects find the allocator, the tracer and the services.
#pragma once

#include "rtl/exceptions.h"
#include "rtl/object.h"
#include "rtl/objptr.h"
#include "rtl/tracer.h"

#include <cstdint>

namespace oru {

struct IServiceLocator : IObject {
    static constexpr iid_t IID = iids::service_locator;

    // Interface `iid` of a service: with key 0 the service is found by the interface id, with any
    // other key the service registered under that key answers. On success `*out` holds one reference.
    virtual ResultCode GetInterface(iid_t iid, std::uint32_t key, void** out) = 0;

protected:
    ~IServiceLocator() = default;
};

// The source path that oru::GetInterfaceException carries for the lookups below.
constexpr const char* get_interface_source = "rtl/service_locator";

// Interface I of the locator's service `key` into `out` (emptied first); the locator's answer is
// returned (0x80000046 for a null locator). Never throws.
template <class I>
ResultCode GetInterface(IServiceLocator* locator, std::uint32_t key, objptr_t<I>& out) noexcept {
    out.reset();
    if (!locator)
        return codes::invalid_argument;
    void* raw = nullptr;
    const ResultCode rc = locator->GetInterface(I::IID, key, &raw);
    if (!Failed(rc) && raw)
        out = objptr_t<I>::Attach(static_cast<I*>(raw));
    return Failed(rc) || raw ? rc : codes::interface_not_supported;
}

// Interface I (key 0) of the locator; a failure throws oru::GetInterfaceException with the id and
// the locator's result code.
template <class I>
objptr_t<I> GetInterface(IServiceLocator* locator) {
    objptr_t<I> out;
    const ResultCode rc = GetInterface(locator, 0, out);
    if (Failed(rc) || !out)
        throw GetInterfaceException(I::IID, get_interface_source,
                                    Failed(rc) ? rc : codes::interface_not_supported);
    return out;
}

// The locator's tracer; throws like GetInterface.
inline objptr_t<ITracer> GetTracer(IServiceLocator* locator) {
    return GetInterface<ITracer>(locator);
}

} // namespace oru
