// The descriptions of the records the bridge copies but never describes: the three filter values and
// the client identity record. The module registers them with a locator's structure registry when it
// makes its first object there.
#pragma once

#include "rtl/ser_descriptor.h"

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

extern const oru::StructMetaInfo target_filter_value_meta_info;
extern const oru::StructMetaInfo standard_filter_value_meta_info;
extern const oru::StructMetaInfo retranslation_filter_value_meta_info;
extern const oru::StructMetaInfo update_client_identity_info_meta_info;

// Registers the module's description provider with the locator's registry (once per registry: a
// second registration answers 1). The registry's code, or the lookup's when there is none.
oru::ResultCode RegisterStructDescriptions(oru::IServiceLocator* locator) noexcept;

} // namespace updater_engine
