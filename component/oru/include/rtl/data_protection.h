// oru::IDataProtection: the outside data-protection service (interface id 0xfed059e5).
//
// It protects bytes so that only this user can read them back, and detects protected bytes that were
// changed or made elsewhere. The system reaches it through a service locator (key 0); a component
// module implements it; the key and the protected form are the module's business.
//
// Both operations return a framework vector by value and report failure by throwing a framework
// exception (oru::ResultCodeException carrying the code). Unprotect undoes Protect.
#pragma once

#include "rtl/object.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru {

struct IDataProtection : IObject {
    static constexpr iid_t IID = 0xfed059e5;

    // Operation 1: the protected form of the bytes in [first, last).
    virtual types::vector_t<std::uint8_t> Protect(const std::uint8_t* first, const std::uint8_t* last) = 0;
    // Operation 2: the bytes that were protected, for the protected form in [first, last).
    virtual types::vector_t<std::uint8_t> Unprotect(const std::uint8_t* first, const std::uint8_t* last) = 0;

protected:
    ~IDataProtection() = default;
};

} // namespace oru
