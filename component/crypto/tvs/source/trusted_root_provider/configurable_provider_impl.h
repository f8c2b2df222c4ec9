// ConfigurableProviderImpl (class 0x4d903f16): the built-in roots its settings name, by trust class.
#pragma once

#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "tvs/tvs_configurable_provider.h"

#include <map>
#include <vector>

namespace crypto::tvs::trusted_root_provider {

class ConfigurableProviderImpl : public common_objects::TracerHolder, public ITvsTrustedRootProvider {
public:
    using interfaces = oru::interface_list<ITvsTrustedRootProvider>;

    struct RootView {
        const std::uint8_t* begin;
        const std::uint8_t* end;
    };
    using ClassMap = std::map<std::uint32_t, std::vector<RootView>>;

    // Takes the locator's tracer (oru::GetInterfaceException without one) and builds the class map;
    // a name that is no built-in root throws oru::ResultCodeException with 0x8000004c.
    ConfigurableProviderImpl(oru::IServiceLocator* locator, const ConfigurableProviderSettings& settings);

    oru::ResultCode GetTrustedRootCertificates(std::uint32_t class_id,
                                               RootCertificates* roots) noexcept override;

    // The map of the settings; throws as the constructor does.
    static ClassMap BuildClassMap(const ConfigurableProviderSettings& settings);

private:
    const ClassMap m_classes;
};

using ConfigurableProviderObject = oru::Object<ConfigurableProviderImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::trusted_root_provider
