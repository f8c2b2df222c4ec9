// Registration of services, factories and constructor callers in a service locator. Registration
// creates nothing: each service is built on its first request.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/object_factory.h"
#include "rtl/service_locator.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace oru_helpers {

// Interface ids as the list a registration takes.
oru::types::vector_t<std::uint32_t> IdList(const std::uint32_t* first, const std::uint32_t* last);
inline oru::types::vector_t<std::uint32_t> IdList(std::initializer_list<std::uint32_t> ids) {
    return IdList(ids.begin(), ids.end());
}
template <std::size_t N>
oru::types::vector_t<std::uint32_t> IdList(const std::uint32_t (&ids)[N]) {
    return IdList(ids, ids + N);
}

// The service key of the revocation-container provider, to which AddClassConstructorV2 gives its
// caller.
constexpr std::uint32_t crl_provider_key = 0xb072fcf6;

// Registers class `clsid` for the interface ids under `key` (0: the class id), with a ready object
// (one reference added) or none, and a name or none. A class that lists a meta-information or
// storage-factory provider id (and is not one of the two registries) is handed to the matching
// registry instead: when that succeeds the result is 0 and no service is registered. Otherwise the
// controller's AddServices answer: 0, or 1 for a conflicting second registration of the key. The
// failure to get the locator controller is returned.
oru::ResultCode AddServices(oru::IServiceLocator* locator, oru::clsid_t clsid,
                            const oru::types::vector_t<std::uint32_t>& iids, oru::IObject* object = nullptr,
                            std::uint32_t key = 0, const char* name = nullptr) noexcept;

// Registers a factory over the get-factory callback as the factory of `clsid`: the registry's
// answer (1 when the class already has one); 0x8000004b for any failure before the registry is
// reached.
oru::ResultCode AddClassFactory(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                oru::GetObjectFactoryFunction get_factory) noexcept;

// Gives the holder of `key` its constructor caller (not forced): 0x8000004c for an unknown key, 1
// when the holder has a caller already.
oru::ResultCode AddClassConstructor(oru::IServiceLocator* locator, std::uint32_t key,
                                    IConstuctorCaller* caller) noexcept;

// Gives the service of key 0xb072fcf6 a version-2 caller over the settings-data object.
oru::ResultCode AddClassConstructorV2(oru::IServiceLocator* locator, oru::IObject* settings_data) noexcept;

// The holder's SetDependencies and SetTracePrefix (1 when a value is set already).
oru::ResultCode AddServiceDepends(oru::IServiceLocator* locator, std::uint32_t key,
                                  const oru::types::vector_t<std::uint32_t>& keys) noexcept;
oru::ResultCode AddServiceTracePrefix(oru::IServiceLocator* locator, std::uint32_t key,
                                      const oru::string_t& prefix) noexcept;

} // namespace oru_helpers
