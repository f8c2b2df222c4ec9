// app_core::component::IKeyValueStorage (0xb40a643b): small named values a component keeps between
// runs, in a storage the bridge offers. Keys and values are byte strings, opaque to the storage.
// Writes reach the storage's file at Flush (and when the storage goes).
#pragma once

#include "rtl/object.h"
#include "rtl/vector.h"

#include <cstdint>

namespace app_core::component {

struct IKeyValueStorage : oru::IObject {
    static constexpr oru::iid_t IID = 0xb40a643b;

    // Operation 1: the value of the key [key_first, key_last) into `value` (its old content dropped);
    // on failure (the storage's code, among them not found) `value` is left as it was.
    virtual oru::ResultCode GetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                                     oru::types::vector_t<std::uint8_t>* value) = 0;
    // Operation 2: stores [value_first, value_last) under the key.
    virtual oru::ResultCode SetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                                     const std::uint8_t* value_first, const std::uint8_t* value_last) = 0;
    // Operation 3: removes the key; the storage's result as it is.
    virtual oru::ResultCode RemoveValue(const std::uint8_t* key_first, const std::uint8_t* key_last) = 0;
    // Operation 4: writes the storage's file.
    virtual oru::ResultCode Flush() = 0;

protected:
    ~IKeyValueStorage() = default;
};

} // namespace app_core::component
