// oru_helpers::ConstuctorCaller<IConstruct, Settings>: hands a settings record to a new object's
// construction interface.
//
// IConstruct is the class's own construction interface: it has an IID and, as its first operation
// after oru::IObject, `oru::ResultCode Construct(const Settings*)`. The caller holds one record by value;
// Construct asks the object for IConstruct (0x80000001 when it does not answer, or for a null object)
// and calls it with the record. ConstructV2 answers 0x80000100, so a holder with such a caller always
// builds through oru::IObjectFactory::CreateInstance and then calls Construct.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/exception_to_result.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "util/service_registration.h"

namespace oru_helpers {

template <class IConstruct, class Settings>
class ConstuctorCaller : public IConstuctorCaller {
public:
    using interfaces = oru::interface_list<IConstuctorCaller>;

    ConstuctorCaller() = default;

    // Copies the record field by field; an exception (out of memory while copying texts and vectors)
    // is turned into its code, and the copy may then be partial.
    oru::ResultCode SetSettings(const Settings& settings) noexcept {
        try {
            m_settings = settings;
        } catch (...) {
            return oru::CurrentExceptionToResult();
        }
        return oru::codes::no_error;
    }
    const Settings& GetSettings() const noexcept { return m_settings; }

    oru::ResultCode Construct(oru::IObject* object) override {
        if (!object)
            return oru::codes::interface_not_supported;
        oru::objptr_t<IConstruct> construct;
        if (oru::Failed(oru::QueryInterface(object, construct)))
            return oru::codes::interface_not_supported;
        return construct->Construct(&m_settings);
    }
    oru::ResultCode ConstructV2(oru::IServiceLocator*, oru::CreateObjectFunction, oru::clsid_t,
                                oru::IObject**) override {
        return oru::codes::class_not_found;
    }

protected:
    ~ConstuctorCaller() = default;

private:
    Settings m_settings{};
};

// Makes a ConstuctorCaller<IConstruct, Settings> holding a copy of `settings` and gives it to the holder
// of `clsid` (oru_helpers::AddClassConstructor). A caller that cannot be made is traced through the
// locator with "Exception during object construction: " and its code returned; otherwise the first
// failing step's code, or AddClassConstructor's answer.
template <class IConstruct, class Settings>
oru::ResultCode AddClassConstructorWithSettings(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                                const Settings& settings) noexcept {
    using Caller = oru::Object<ConstuctorCaller<IConstruct, Settings>>;
    Caller* created = nullptr;
    oru::ResultCode rc = Caller::Create(locator, &created);
    if (oru::Failed(rc))
        return rc;
    const oru::objptr_t<Caller> caller = oru::objptr_t<Caller>::Attach(created);
    rc = caller->SetSettings(settings);
    if (oru::Failed(rc))
        return rc;
    return AddClassConstructor(locator, clsid, caller.get());
}

} // namespace oru_helpers
