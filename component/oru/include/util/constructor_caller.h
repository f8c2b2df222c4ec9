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

} // namespace oru_helpers
