// oru::IEnvironment: the framework's named variables, written between two "%" signs in paths. They are
// not the operating system's environment variables.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

namespace oru {

struct IEnvironment : IObject {
    static constexpr iid_t IID = iids::environment;

    // The variables in the NUL-terminated text, expanded into `out`.
    virtual ResultCode ExpandVariables(const char16_t* text, wstring_t* out) = 0;

protected:
    ~IEnvironment() = default;
};

} // namespace oru
