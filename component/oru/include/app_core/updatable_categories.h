// app_core::service_manager::IUpdatableCategoriesInfoProvider (0x3c57cc54): which categories of
// components the product updates, as the bridge tells the update engine.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace app_core::service_manager {

struct UpdatableCategory {
    oru::string_t name;
    oru::types::vector_t<oru::string_t> components; // component names of the category
    std::uint32_t value = 0;
    oru::wstring_t text;
};

struct IUpdatableCategoriesInfoProvider : oru::IObject {
    static constexpr oru::iid_t IID = 0x3c57cc54;

    // Operation 1: appends the categories to the caller's list (not cleared first); 0x80000041 when
    // memory runs out (what was appended stays).
    virtual oru::ResultCode GetCategories(oru::types::vector_t<UpdatableCategory>* categories) = 0;

protected:
    ~IUpdatableCategoriesInfoProvider() = default;
};

} // namespace app_core::service_manager
