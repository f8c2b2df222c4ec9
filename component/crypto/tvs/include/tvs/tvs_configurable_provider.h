// The configurable trusted-root provider (class 0x4d903f16): the built-in roots that its settings
// name, by trust class.
#pragma once

#include "rtl/string.h"
#include "rtl/vector.h"
#include "tvs/itvs_trusted_root_provider.h"

#include <cstdint>

namespace oru {
struct IServiceLocator;
}

namespace crypto::tvs::trusted_root_provider {

constexpr oru::clsid_t CLSID_ConfigurableProvider = 0x4d903f16;
// The record type id of ConfigurableProviderSettings.
constexpr std::uint32_t configurable_provider_settings_type = 0xf06fbc51;

struct RootCertificateEntry {
    oru::basic_string_t<char> name;              // a built-in root: "3020d1", "3520p1" or "4820d1"
    oru::types::vector_t<std::uint32_t> classes; // trust classes (every root also serves class 0)
};

struct ConfigurableProviderSettings {
    oru::types::vector_t<RootCertificateEntry> roots;
};

// One built-in root certificate; the bytes live as long as the process.
struct BuiltInRoot {
    const char* name;
    const std::uint8_t* bytes;
    std::uint32_t size;
};
// The table of the built-in roots, in table order.
const BuiltInRoot* BuiltInRoots(std::size_t* count) noexcept;

// The creation of the provider over the locator (its tracer is looked up there) and the settings
// (null: empty settings): 0 and the new provider (one reference) in `*out`; a name that is no built-in
// root gives 0x8000004c, traced through the locator with "oruCreateObject: "; `*out` untouched then.
oru::ResultCode CreateConfigurableProvider(oru::IServiceLocator* locator,
                                           const ConfigurableProviderSettings* settings,
                                           oru::IObject** out) noexcept;

} // namespace crypto::tvs::trusted_root_provider
