// The module's one export: the object factory of a class id.
#include "class_table.h"

#include "rtl/result_code.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) oru::ResultCode
oruGetObjectFactory(oru::IServiceLocator* locator, oru::clsid_t clsid, oru::IObjectFactory** out) {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    const tl_service::ClassEntry* entry = tl_service::FindClass(clsid);
    // Decision: a class id the module does not know answers "Not implemented" like a known class
    // that is not built, the answer a factory gives for a class it cannot make.
    if (!entry || !entry->make_factory)
        return oru::codes::not_implemented;
    return entry->make_factory(locator, out);
}

static_assert(std::is_same_v<decltype(&oruGetObjectFactory), oru::GetObjectFactoryFunction>,
              "the export has the form of a get-factory callback");
