// oru::IObject: the base of every framework interface.
//
// Framework objects are reference counted and reached through 32-bit interface ids; every interface
// starts with these three operations, in this slot order, and adds its own behind them. An operation
// returns an oru::ResultCode unless it says otherwise; a pointer handed out carries one reference that
// the receiver releases; a pointer passed in is borrowed.
#pragma once

#include "rtl/interface_ids.h"
#include "rtl/result_code.h"

#include <cstdint>

namespace oru {

// Interface ids and class ids are unsigned 32-bit numbers.
using iid_t = std::uint32_t;
using clsid_t = std::uint32_t;

struct IObject {
    static constexpr iid_t IID = iids::object;

    // Adds one reference; returns the new count.
    virtual std::int32_t AddRef() = 0;
    // Gives one reference back; returns the new count. At 0 the object destroys itself.
    virtual std::int32_t Release() = 0;
    // 0 with `*out` set to the object's interface `iid` and one reference added; 0x80000001 for an
    // id the object does not answer (no reference added; look at `*out` only after success).
    virtual ResultCode QueryInterface(iid_t iid, void** out) = 0;

protected:
    // Objects are destroyed by their last Release, never through an interface pointer.
    ~IObject() = default;
};

} // namespace oru
