// The signature services of the update processor's private locator: the hasher factory, the
// configurable trusted-root provider with the bridge's settings, the revocation (CRL) provider over
// "<start>/Data/tvscrl.rdb" when that file opens, and the signature service; then the optional test
// roots of "<start>/tvs_test_roots.json". Both run once in the processor's construction, after
// RegisterTvsTrustedRootProvider.
#pragma once

#include "rtl/io.h"
#include "rtl/object_factory.h"
#include "rtl/service_locator.h"
#include "rtl/string.h"

namespace tvs_services {

constexpr const char* source_unit = "tvs_services";

constexpr oru::clsid_t hasher_factory = 0xd9ac82be;
constexpr oru::clsid_t configurable_provider = 0x4d903f16;
constexpr oru::clsid_t crl_provider = 0xb072fcf6;
constexpr oru::clsid_t tvs_service = 0x314b9bd4;

// The create-object callback of the four classes: for its own class `Own` the signature library's
// creation with the locator (and, for the configurable provider, the settings of the caller's record),
// the new object or the creation's failure; 0x80000100 for any other class; an exception becomes its
// code through the locator's tracer with "oruCreateObject: ".
template <oru::clsid_t Own>
oru::ResultCode TvsObjectCreator(oru::clsid_t clsid, oru::CreationParameters* parameters,
                                 oru::IObject** out) noexcept;

// Registers a factory with only a create-object callback for `clsid` in the locator's factory
// registry: the registry's answer, 0x8000004b when the factory or the registry cannot be had.
oru::ResultCode AddCreateObjectFactory(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                       oru::CreateObjectFunction create) noexcept;

} // namespace tvs_services

// Throws oru::SystemException (source unit tvs_services) with the failed registration's text.
void SetUpTvsServices(oru::IServiceLocator* locator, const oru::wstring_t& startDirectory);

// Throws when the signature service or a verifier cannot be had or the provider refuses the roots; a
// missing holder and a failing loader are only traced.
void LoadTvsTestRoots(oru::IServiceLocator* locator, const oru::wstring_t& startDirectory);

// Opens "<folder>/tvscrl.rdb" for reading (shared for reading and deletion): true and the stream with
// one reference in `*stream`; false after a traced failure.
bool OpenTvsCrlFile(oru::IServiceLocator* locator, const oru::wstring_t& folder, oru::IIO** stream) noexcept;

// The update events subscriber's failure to open a delivered container: oru::RuntimeError.
[[noreturn]] void ThrowFailedToOpenTvsCrl();
