// The create-object function of the signature services (the form of a component module's
// create-object entry), for a factory with a create-object callback or a version-2 constructor caller.
#pragma once

#include "rtl/object_factory.h"

namespace crypto::tvs::service {

// Builds the object of `clsid` from the creation record:
//   0xd9ac82be hasher factory, 0x314b9bd4 signature service: word 0, the locator;
//   0x4d903f16 configurable provider: words 4 and 5 are the settings' record type id (0xf06fbc51;
//     another gives 0x80000103) and a pointer to the ConfigurableProviderSettings (null: empty
//     settings, as when the record holds no caller values);
//   0xb072fcf6 CRL provider: the storage among words 4 and 5 (the objects a ConstuctorCallerBaseV2
//     holds).
// 0 and the object (one reference) in `*out`, or the creation's code; 0x80000100 for another class.
oru::ResultCode CreateTvsObject(oru::clsid_t clsid, oru::CreationParameters* parameters,
                                oru::IObject** out) noexcept;

} // namespace crypto::tvs::service
