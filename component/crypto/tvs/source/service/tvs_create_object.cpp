/*
 * Maps a class id to the function that creates the object and hands it the caller's locator. Null
 * parameters or a null out are refused before the switch, and an unknown id gives class_not_found.
 * Only the two provider classes also read caller_objects.
 */
#include "tvs/tvs_create_object.h"

#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_hasher_factory.h"
#include "tvs/itvs_service.h"
#include "tvs/tvs_configurable_provider.h"

#include <cstdint>

namespace crypto::tvs::service {

oru::ResultCode CreateTvsObject(oru::clsid_t clsid, oru::CreationParameters* parameters,
                                oru::IObject** out) noexcept {
    if (!parameters || !out)
        return oru::codes::invalid_argument;
    oru::IServiceLocator* locator = parameters->locator;
    switch (clsid) {
    case hasher_factory_class:
        return CreateHasherFactory(locator, out);
    case tvs_service_class:
        return CreateTvsService(locator, out);
    case trusted_root_provider::CLSID_ConfigurableProvider: {
        // The version-2 caller of a settings record puts its type id and the record's address in the
        // two words it owns.
        const auto type = reinterpret_cast<std::uintptr_t>(parameters->caller_objects[0]);
        const auto* settings = reinterpret_cast<const trusted_root_provider::ConfigurableProviderSettings*>(
            parameters->caller_objects[1]);
        // The type id counts only when there is a settings address. With a null address any type
        // id is accepted and the provider is created with null settings; with an address, a
        // different id is refused before the record is handed on.
        if (settings && type != trusted_root_provider::configurable_provider_settings_type)
            return oru::codes::wrong_settings_type;
        return trusted_root_provider::CreateConfigurableProvider(locator, settings, out);
    }
    case crl_provider::CLSID_CrlProvider:
        return crl_provider::CreateCrlProvider(locator, parameters->caller_objects, out);
    default:
        return oru::codes::class_not_found;
    }
}

} // namespace crypto::tvs::service
