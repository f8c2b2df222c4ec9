// oru_helpers::ConstuctorCallerBaseV2: the version-2 constructor caller. It holds two object
// references, given at creation (the first null in the system's use, the second the object that
// carries the service's settings data), and builds the object itself: ConstructV2 calls the module's
// create-object entry with a parameters record whose words 4 and 5 are those two objects. Construct
// answers 0x80000001, so a holder that falls back to oru::IObjectFactory::CreateInstance fails with it.
// A process-heap object.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"

namespace oru_helpers {

class ConstuctorCallerBaseV2 : public IConstuctorCaller {
public:
    using interfaces = oru::interface_list<IConstuctorCaller>;

    // One reference is added to each non-null object.
    ConstuctorCallerBaseV2(oru::IObject* first, oru::IObject* second) noexcept
        : m_first(first)
        , m_second(second) {}

    oru::ResultCode Construct(oru::IObject* object) override;
    oru::ResultCode ConstructV2(oru::IServiceLocator* locator, oru::CreateObjectFunction create,
                                oru::clsid_t clsid, oru::IObject** out) override;

protected:
    // Releases the second object, then the first.
    ~ConstuctorCallerBaseV2() = default;

private:
    oru::objptr_t<oru::IObject> m_first;
    oru::objptr_t<oru::IObject> m_second;
};

} // namespace oru_helpers
