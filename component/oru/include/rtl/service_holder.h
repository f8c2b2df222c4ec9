// oru_helpers::IServiceHolder: one registered service of a service locator. It builds its object on
// the first request and keeps it; it takes dependencies (service keys tried for key-0 requests of its
// object), a trace prefix and a constructor caller.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru {
struct IServiceLocator;
}

namespace oru_helpers {

struct IConstuctorCaller;

struct IServiceHolder : oru::IObject {
    static constexpr oru::iid_t IID = oru::iids::service_holder;

    // The object as interface `iid`, built first (with `locator` as the parent of its view of the
    // locator) when the holder has none; a failed build leaves the holder empty and is returned.
    virtual oru::ResultCode GetObject(oru::IServiceLocator* locator, oru::iid_t iid, void** out) = 0;
    // Drops the object (shutting it down when it has oru::IShutdown); 0.
    virtual oru::ResultCode ReleaseObject() = 0;
    // 0 when there is no object or the holder owns its only reference, else 0x8000004d.
    virtual oru::ResultCode CheckSingleOwner() = 0;
    // 0 when taken; 1 when a non-empty value is already set (it stays).
    virtual oru::ResultCode SetDependencies(const oru::types::vector_t<std::uint32_t>* keys) = 0;
    virtual oru::ResultCode SetTracePrefix(const oru::string_t* prefix) = 0;
    // 1 when a caller is set and `force` is false (the old one stays); else the caller replaces it: 0.
    virtual oru::ResultCode SetConstructorCaller(IConstuctorCaller* caller, bool force) = 0;
    virtual std::uint32_t GetClassId() = 0;
    virtual std::uint32_t GetServiceKey() = 0;
    // The holder's name (not a copy).
    virtual const oru::string_t* GetName() = 0;

protected:
    ~IServiceHolder() = default;
};

} // namespace oru_helpers
