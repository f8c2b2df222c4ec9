/*
 * Creates an object through a given function while handing it up to two objects held by the
 * caller. Only the ConstructV2 route works here; the older Construct refuses.
 */
#include "util/constructor_caller_v2.h"

#include "rtl/exception_to_result.h"

namespace oru_helpers {

oru::ResultCode ConstuctorCallerBaseV2::Construct(oru::IObject*) {
    return oru::codes::interface_not_supported;
}

oru::ResultCode ConstuctorCallerBaseV2::ConstructV2(oru::IServiceLocator* locator,
                                                    oru::CreateObjectFunction create, oru::clsid_t clsid,
                                                    oru::IObject** out) {
    if (!create)
        return oru::codes::class_not_found;
    try {
        oru::CreationParameters parameters;
        parameters.locator = locator;
        // These are borrowed pointers; the members keep their references during the call.
        parameters.caller_objects[0] = m_first.get();
        parameters.caller_objects[1] = m_second.get();
        const oru::ResultCode rc = create(clsid, &parameters, out);
        // Once create returns, the stored object's reference is given up whether creation
        // succeeded or not.
        if (parameters.stored_object)
            parameters.stored_object->Release();
        return rc;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace oru_helpers
