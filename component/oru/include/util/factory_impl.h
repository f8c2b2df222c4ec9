// oru_helpers::FactoryImpl: the class factory over a module's two entry points (or the program's own
// callbacks of the same forms), registered under its class id.
//
// oru::IObjectFactory::CreateInstance goes through the get-factory callback (0x80000043 without one);
// oru_helpers::IObjectV2Creator::CreateObject through the create-object callback (0x80000100 without
// one, so that a service holder falls back to the first path). A class built on it for a loaded
// module adds the module handle and unloads it in its destructor.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"

namespace oru_helpers {

class FactoryImpl : public oru::IObjectFactory, public IObjectV2Creator {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory, IObjectV2Creator>;

    FactoryImpl(oru::clsid_t clsid, oru::GetObjectFactoryFunction get_factory,
                oru::CreateObjectFunction create_object) noexcept
        : m_clsid(clsid)
        , m_get_factory(get_factory)
        , m_create_object(create_object) {}

    oru::ResultCode CreateInstance(oru::IServiceLocator* locator, oru::iid_t iid, void** out) override;
    oru::ResultCode CreateObject(oru::IServiceLocator* locator, IConstuctorCaller* caller, oru::iid_t iid,
                                 void** out) override;

    oru::clsid_t ClassId() const noexcept { return m_clsid; }

protected:
    ~FactoryImpl() = default;

private:
    oru::clsid_t m_clsid;
    oru::GetObjectFactoryFunction m_get_factory;
    oru::CreateObjectFunction m_create_object;
};

} // namespace oru_helpers
