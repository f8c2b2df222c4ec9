// A version-2 constructor caller that carries a settings record: when the object is created it calls
// the class's create-object callback with a parameters record whose words 4 and 5, the two words a
// version-2 caller owns, hold the record's type id and the address of its copy of the settings (as the
// signature services' create-object function reads them). Construct answers 0x80000001, so a holder that
// falls back to oru::IObjectFactory::CreateInstance fails with it: such a class needs a factory with a
// create-object callback.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/exception_to_result.h"
#include "rtl/object_impl.h"

#include <cstdint>

namespace bridge {

template <class Settings>
class SettingsConstructorCallerV2 : public oru_helpers::IConstuctorCaller {
public:
    using interfaces = oru::interface_list<oru_helpers::IConstuctorCaller>;

    SettingsConstructorCallerV2(const Settings& settings, std::uint32_t typeId)
        : m_settings(settings)
        , m_typeId(typeId) {}

    oru::ResultCode Construct(oru::IObject*) override { return oru::codes::interface_not_supported; }
    oru::ResultCode ConstructV2(oru::IServiceLocator* locator, oru::CreateObjectFunction create,
                                oru::clsid_t clsid, oru::IObject** out) override {
        if (!create)
            return oru::codes::class_not_found;
        try {
            oru::CreationParameters parameters;
            parameters.locator = locator;
            parameters.caller_objects[0] =
                reinterpret_cast<oru::IObject*>(static_cast<std::uintptr_t>(m_typeId));
            parameters.caller_objects[1] =
                reinterpret_cast<oru::IObject*>(const_cast<Settings*>(&m_settings));
            const oru::ResultCode rc = create(clsid, &parameters, out);
            if (parameters.stored_object)
                parameters.stored_object->Release();
            return rc;
        } catch (...) {
            return oru::CurrentExceptionToResult();
        }
    }

protected:
    ~SettingsConstructorCallerV2() = default;

private:
    Settings m_settings;
    std::uint32_t m_typeId;
};

} // namespace bridge
