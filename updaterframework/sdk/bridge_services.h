// The bridge's services of the update processor's private service locator: their class ids, the
// interface ids each is registered with, and the functions through which the processor creates or
// registers them.
//
// Three ways of registration:
// - creation callback (persistent-storage provider, key-value storage): oru_helpers::AddClassFactory
//   with the callback under the class id, then oru_helpers::AddServices without an object;
// - class factory (machine identifier, last configuration update, agreements): the Register*Factory
//   function below, then oru_helpers::AddServices without an object; the locator creates the object on
//   the first request;
// - ready object (report adapter, categories, client identity, environment): the New* function below,
//   then oru_helpers::AddServices with the object.
#pragma once

#include "rtl/object.h"
#include "rtl/object_factory.h"
#include "rtl/objptr.h"

#include <cstdint>

class QPlimbContainer;

namespace oru {
struct IServiceLocator;
} // namespace oru

namespace bridge {

namespace clsids {
constexpr oru::clsid_t pstorage_provider = 0x1c756244;
constexpr oru::clsid_t key_value_storage = 0x40dbfe31;
constexpr oru::clsid_t report_adapter = 0xcef65d2a;
constexpr oru::clsid_t categories_provider = 0xcf74d7b7;
constexpr oru::clsid_t client_identity_provider = 0x4ca1e84c;
constexpr oru::clsid_t ext_environment = 0xdadac663;
constexpr oru::clsid_t bl_globals = 0xfbec4be4;
constexpr oru::clsid_t trpc_last_update = 0x39967339;
constexpr oru::clsid_t agreements = 0xadf6687e;
} // namespace clsids

// The interface ids of each service, in registration order.
namespace service_iids {
constexpr std::uint32_t pstorage_provider[] = {0xf57d9d71};
constexpr std::uint32_t key_value_storage[] = {0xb40a643b};
// journal sink, result sink, report formatter, progress smoother
constexpr std::uint32_t report_adapter[] = {0xbee8b83c, 0xa144d9f7, 0x85871eec, 0xd0e7163c};
constexpr std::uint32_t categories_provider[] = {0x3c57cc54};
constexpr std::uint32_t client_identity_provider[] = {0x9c1cc97e};
// oru::IEnvironment, IReplivoExtEnvironment
constexpr std::uint32_t ext_environment[] = {0x6dd4bcbb, 0xe402f00f};
constexpr std::uint32_t bl_globals[] = {0x8830ba2a};
constexpr std::uint32_t trpc_last_update[] = {0x6cf2ebcc};
constexpr std::uint32_t agreements[] = {0x11866a3a};
} // namespace service_iids

// Class factories of the three persisted records: an oru::GenericObjectFactory of the record's class
// registered in the locator's oru::IFactoryRegistry under its class id. The registry's answer (1 when
// the class has a factory already); 0x8000004b when the factory, its interface or the registry cannot
// be had.
oru::ResultCode RegisterBlGlobalsFactory(oru::IServiceLocator* locator) noexcept;
oru::ResultCode RegisterTrpcLastUpdateFactory(oru::IServiceLocator* locator) noexcept;
oru::ResultCode RegisterAgreementsFactory(oru::IServiceLocator* locator) noexcept;

// The services registered with their object. Each returns the new object as its primary interface,
// holding the one reference its creator adds. The report adapter, the identity provider and the
// environment take the locator's allocator, tracer and the locator, and throw
// oru::GetInterfaceException when the locator has no allocator or no tracer; the container must
// outlive the report adapter.
oru::objptr_t<oru::IObject> NewOruReportAdapter(oru::IServiceLocator* locator, QPlimbContainer* container);
oru::objptr_t<oru::IObject> NewOruUpdateableCategoriesProvider();
oru::objptr_t<oru::IObject> NewOruUpdateClientIdentityProvider(oru::IServiceLocator* locator);
oru::objptr_t<oru::IObject> NewExtEnvironment(oru::IServiceLocator* locator);

} // namespace bridge

namespace updater_helpers {
// The creation callback of the persistent-storage provider: for class 0x1c756244 a new factory of the
// provider as oru::IObjectFactory (its answer); for any other class no object and 0x80000043.
oru::ResultCode TestPStorageProviderFactoryCallback(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                                    oru::IObjectFactory** out) noexcept;
} // namespace updater_helpers

namespace update_helpers {
// The creation callback of the key-value storage: for class 0x40dbfe31 a new
// oru::GenericObject2Factory of the storage (0, or 0x80000041 when none could be made); for any other
// class no object and 0x80000043.
oru::ResultCode KeyValueStorageFactoryCallback(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                               oru::IObjectFactory** out) noexcept;
} // namespace update_helpers
