// OruUpdateableCategoriesProvider: which categories of components this product updates (class
// 0xcf74d7b7): "Updater", "TVSCRL" and "TRPC", each with itself as its one component, 0 and an empty
// text, appended to the caller's list in this order. It holds nothing but its count (starts at 1).
#pragma once

#include "app_core/updatable_categories.h"

#include "rtl/object_impl.h"

class OruUpdateableCategoriesProvider : public app_core::service_manager::IUpdatableCategoriesInfoProvider {
public:
    using interfaces = oru::interface_list<app_core::service_manager::IUpdatableCategoriesInfoProvider>;

    // 0; 0x80000041 when memory runs out (the categories appended before stay); 0x80000046 for a null
    // list.
    oru::ResultCode
    GetCategories(oru::types::vector_t<app_core::service_manager::UpdatableCategory>* categories) override;

protected:
    ~OruUpdateableCategoriesProvider() = default;
};
