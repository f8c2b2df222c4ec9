// IReplivoExtEnvironment: how the update processor and the Orv set-up fill the framework variables of
// the private locator; the same object expands them as oru::IEnvironment (class 0xdadac663).
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

struct IReplivoExtEnvironment : oru::IObject {
    static constexpr oru::iid_t IID = 0xe402f00f;

    // Inserts the pair unless a variable of exactly that name exists (its value stays); 0 in both
    // cases.
    virtual oru::ResultCode AddVariable(const oru::wstring_t& name, const oru::wstring_t& value) = 0;
    // Removes the variable of exactly that name, if any; always 0.
    virtual oru::ResultCode RemoveVariable(const oru::wstring_t& name) = 0;
    // Inserts the pair, or replaces the value of the variable of exactly that name; 0.
    virtual oru::ResultCode SetVariable(const oru::wstring_t& name, const oru::wstring_t& value) = 0;

protected:
    ~IReplivoExtEnvironment() = default;
};
