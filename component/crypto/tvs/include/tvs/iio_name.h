// IIOName: an optional interface of a caller's stream that names it (a file path). The verifiers use
// the name only in trace lines.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

struct IIOName : oru::IObject {
    static constexpr oru::iid_t IID = 0x79e672f8;

    virtual oru::ResultCode GetName(oru::wstring_t& name) = 0;

protected:
    ~IIOName() = default;
};
