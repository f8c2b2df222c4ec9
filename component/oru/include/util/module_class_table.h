// The class table of a component module: what its export oruGetObjectFactory hands out for a class
// id. Each row makes the class's factory with one reference.
#pragma once

#include "rtl/exception_to_result.h"
#include "rtl/generic_object_factory.h"
#include "rtl/object_factory.h"

#include <iterator>
#include <type_traits>

namespace oru_helpers {

struct ModuleClass {
    oru::clsid_t clsid;
    oru::IObjectFactory* (*make_factory)(); // throws what making the factory throws
};

// The generic factory of T (each object on the locator's allocator by default, see
// oru::GenericObjectFactory).
template <class T, class ObjectT = oru::Object<T, oru::LocatorObjectFactory>>
oru::IObjectFactory* NewGenericFactory() {
    return oru::Object<oru::GenericObjectFactory<T, ObjectT>>::New(nullptr);
}

// The body of oruGetObjectFactory over a table: the factory of the row of `clsid` into `*out`;
// 0x80000046 for a null `out`, 0x80000100 "Class not found" (`*out` null) for a class the table lacks,
// the code of an exception while the factory is made.
template <std::size_t N>
oru::ResultCode GetModuleClassFactory(const ModuleClass (&table)[N], oru::clsid_t clsid,
                                      oru::IObjectFactory** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    for (const ModuleClass& row : table) {
        if (row.clsid != clsid)
            continue;
        try {
            *out = row.make_factory();
            return oru::codes::no_error;
        } catch (...) {
            return oru::CurrentExceptionToResult();
        }
    }
    return oru::codes::class_not_found;
}

} // namespace oru_helpers

// Defines the module's one export, oruGetObjectFactory (oru::GetObjectFactoryFunction), over the
// class table `table`.
#define ORU_MODULE_CLASS_TABLE_ENTRY(table)                                                                  \
    extern "C" __attribute__((visibility("default"))) oru::ResultCode oruGetObjectFactory(                   \
        oru::IServiceLocator* /*locator*/, oru::clsid_t clsid, oru::IObjectFactory** out) {                  \
        return oru_helpers::GetModuleClassFactory(table, clsid, out);                                        \
    }                                                                                                        \
    static_assert(std::is_same_v<decltype(&oruGetObjectFactory), oru::GetObjectFactoryFunction>,             \
                  "the entry point has the framework's get-factory form")
