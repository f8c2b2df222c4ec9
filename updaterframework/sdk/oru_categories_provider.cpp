/*
 * Answers which component categories can be updated by appending one entry per name in a fixed
 * table to the caller's list.
 */
#include "oru_categories_provider.h"

#include "bridge_services.h"

namespace {

constexpr const char* category_names[] = {"Updater", "TVSCRL", "TRPC"};

} // namespace

oru::ResultCode OruUpdateableCategoriesProvider::GetCategories(
    oru::types::vector_t<app_core::service_manager::UpdatableCategory>* categories) {
    if (!categories)
        return oru::codes::invalid_argument;
    try {
        for (const char* name : category_names) {
            app_core::service_manager::UpdatableCategory category;
            category.name = oru::string_t(name);
            category.components.push_back(oru::string_t(name));
            categories->push_back(category);
        }
        return oru::codes::no_error;
    } catch (...) {
        // Whatever was thrown is reported as a lack of memory, so no exception crosses the
        // interface.
        return oru::codes::out_of_memory;
    }
}

namespace bridge {

oru::objptr_t<oru::IObject> NewOruUpdateableCategoriesProvider() {
    // Attach takes over the reference the object starts with; adding another one here would leak
    // it.
    return oru::objptr_t<oru::IObject>::Attach(oru::Object<OruUpdateableCategoriesProvider>::New(nullptr));
}

} // namespace bridge
