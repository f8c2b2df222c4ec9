// tl_service::NotImplementedInterface<Id>: an interface of a base service that the system never
// calls. The service answers the id, so that a caller finds the interface, and its one operation
// answers 0x80000043 "Not implemented".
#pragma once

#include "rtl/object.h"
#include "rtl/object_impl.h"

namespace tl_service {

template <oru::iid_t Id>
struct NotImplementedInterface : oru::IObject {
    static constexpr oru::iid_t IID = Id;

    virtual oru::ResultCode NotImplemented() { return oru::codes::not_implemented; }

protected:
    ~NotImplementedInterface() = default;
};

} // namespace tl_service
