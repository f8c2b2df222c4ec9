// oru_helpers::ServiceHolderImpl: one registered service. It builds its object on the first request,
// through an intercepting view of the locator (the service's trace prefix, persistent storage and
// dependencies), with the factory registered for its class id: the second creation path first, then
// oru::IObjectFactory::CreateInstance followed by the constructor caller's Construct. A failed build
// leaves the holder empty, and the next request tries again.
//
// Every operation runs under the holder's critical section; the build too, so two threads asking at
// once get the same object, the second after the first has built it. A request for the object from
// inside its own build (the service depends on itself, directly or through other services) fails with
// 0x8000006a "Invalid state" instead of building again without end.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/service_holder.h"
#include "system/sync/lock_traits.h"

namespace oru_helpers {

class ServiceHolderImpl : public IServiceHolder {
public:
    using interfaces = oru::interface_list<IServiceHolder>;

    // `object` (may be null) is a ready object: one reference is added. `name` may be null.
    ServiceHolderImpl(oru::clsid_t clsid, std::uint32_t key, oru::IObject* object, const char* name);

    oru::ResultCode GetObject(oru::IServiceLocator* locator, oru::iid_t iid, void** out) override;
    oru::ResultCode ReleaseObject() override;
    oru::ResultCode CheckSingleOwner() override;
    oru::ResultCode SetDependencies(const oru::types::vector_t<std::uint32_t>* keys) override;
    oru::ResultCode SetTracePrefix(const oru::string_t* prefix) override;
    oru::ResultCode SetConstructorCaller(IConstuctorCaller* caller, bool force) override;
    std::uint32_t GetClassId() override { return m_clsid; }
    std::uint32_t GetServiceKey() override { return m_key; }
    const oru::string_t* GetName() override { return &m_name; }

protected:
    ~ServiceHolderImpl() = default;

private:
    oru::ResultCode Build(oru::IServiceLocator* locator, oru::iid_t iid, oru::IObject** out);

    oru::clsid_t m_clsid;
    std::uint32_t m_key;
    oru::objptr_t<oru::IObject> m_object;
    oru::types::vector_t<std::uint32_t> m_dependencies;
    oru::string_t m_trace_prefix;
    oru::objptr_t<IConstuctorCaller> m_caller;
    oru::string_t m_name;
    oru::detail::CriticalSection m_section;
    bool m_building = false;
};

} // namespace oru_helpers
