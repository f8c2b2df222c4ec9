/*
 * Registers the signature services with a locator and loads optional test roots into them.
 * SetUpTvsServices adds a factory and a service entry per class, plus the settings or storage that
 * a class is constructed with; objects are made later through TvsObjectCreator. LoadTvsTestRoots
 * looks up the services registered there, so it has to run afterwards. Both report hard failures
 * by exception, while OpenTvsCrlFile catches its own and returns a bool, which lets setup go on
 * without a revocation file.
 */
#include "tvs_services.h"

#include "itvs_additional_roots_loader.h"
#include "settings_constructor_caller_v2.h"
#include "tvs_data_storage.h"

#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_hasher_factory.h"
#include "tvs/itvs_service.h"
#include "tvs/tvs_configurable_provider.h"
#include "tvs/tvs_create_object.h"
#include "tvs/tvs_test_root_loader.h"

#include "platform/file_time.h"
#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "rtl/factory_registry.h"
#include "rtl/file_io.h"
#include "system/filesystem.h"
#include "util/factory_impl.h"
#include "util/locator_tracer.h"
#include "util/qt_string.h"
#include "util/service_registration.h"

#include <string>
#include <sys/stat.h>

namespace tvs_services {

namespace {

using crypto::tvs::trusted_root_provider::ConfigurableProviderSettings;
using SettingsCaller = bridge::SettingsConstructorCallerV2<ConfigurableProviderSettings>;

constexpr const char* creation_context = "oruCreateObject: ";

// The empty u"" joins with `text` into one UTF-16 literal, so `text` has to be a string literal
// and not a variable. A failed code leaves the calling function by an exception.
#define TVS_SERVICES_CHECK(code, text) oru::CheckSystemResult(source_unit, __LINE__, (code), u"" text)

// The factory and the service of one class, registered without an object.
oru::ResultCode AddService(oru::IServiceLocator* locator, oru::clsid_t clsid,
                           oru::CreateObjectFunction create, std::uint32_t iid) {
    // The factory goes in first, so a failure here leaves no service entry that points to a class
    // without a factory.
    const oru::ResultCode rc = AddCreateObjectFactory(locator, clsid, create);
    if (oru::Failed(rc))
        return rc;
    return oru_helpers::AddServices(locator, clsid, oru_helpers::IdList({iid}));
}

// The bridge's choice of root for the configurable provider: "3520p1" for trust class 1.
ConfigurableProviderSettings BridgeProviderSettings() {
    crypto::tvs::trusted_root_provider::RootCertificateEntry entry;
    entry.name = oru::basic_string_t<char>("3520p1");
    entry.classes.push_back(1);
    ConfigurableProviderSettings settings;
    settings.roots.push_back(entry);
    return settings;
}

void Trace(oru::ITracer* tracer, std::uint32_t level, const std::string& text) {
    oru_helpers::TraceText(tracer, level, ("Rpvo\t" + text).c_str());
}

} // namespace

template <oru::clsid_t Own>
oru::ResultCode TvsObjectCreator(oru::clsid_t clsid, oru::CreationParameters* parameters,
                                 oru::IObject** out) noexcept {
    // Each instantiation serves a single class id and turns any other away before an object is
    // made.
    if (clsid != Own)
        return oru::codes::class_not_found;
    try {
        return crypto::tvs::service::CreateTvsObject(clsid, parameters, out);
    } catch (...) {
        // The function is noexcept, so an escaping exception would end the process. `parameters`
        // may be null, hence the test before its locator is read.
        return oru::HandleCurrentException(parameters ? parameters->locator : nullptr, creation_context);
    }
}

// The template's body is visible only in this source file, so other files can link only to the
// instantiations made here. A further class used elsewhere needs its own line.
template oru::ResultCode TvsObjectCreator<hasher_factory>(oru::clsid_t, oru::CreationParameters*,
                                                          oru::IObject**) noexcept;
template oru::ResultCode TvsObjectCreator<configurable_provider>(oru::clsid_t, oru::CreationParameters*,
                                                                 oru::IObject**) noexcept;
template oru::ResultCode TvsObjectCreator<crl_provider>(oru::clsid_t, oru::CreationParameters*,
                                                        oru::IObject**) noexcept;
template oru::ResultCode TvsObjectCreator<tvs_service>(oru::clsid_t, oru::CreationParameters*,
                                                       oru::IObject**) noexcept;

oru::ResultCode AddCreateObjectFactory(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                       oru::CreateObjectFunction create) noexcept {
    oru::Object<oru_helpers::FactoryImpl>* made = nullptr;
    // Whatever code Create gives, the caller sees unspecified_error; only the registry's own
    // answer is passed on unchanged.
    if (oru::Failed(oru::Object<oru_helpers::FactoryImpl>::Create(locator, &made, clsid, nullptr, create)))
        return oru::codes::unspecified_error;
    // Takes over the reference from Create, so this function's hold on the factory ends on every
    // way out, also when no registry is found.
    const auto held = oru::objptr_t<oru::IObjectFactory>::Attach(made);
    oru::objptr_t<oru::IFactoryRegistry> registry;
    if (oru::Failed(oru::GetInterface(locator, 0, registry)))
        return oru::codes::unspecified_error;
    return registry->RegisterFactory(clsid, held.get());
}

} // namespace tvs_services

void SetUpTvsServices(oru::IServiceLocator* locator, const oru::wstring_t& startDirectory) {
    using namespace tvs_services;
    // A failing step throws at once: the services after it are not registered, and those before it
    // stay.
    TVS_SERVICES_CHECK(
        AddService(locator, hasher_factory, &TvsObjectCreator<hasher_factory>, ITvsHasherFactory::IID),
        "Can't add ITvsHasherFactory");
    TVS_SERVICES_CHECK(AddService(locator, configurable_provider, &TvsObjectCreator<configurable_provider>,
                                  ITvsTrustedRootProvider::IID),
                       "Can't add ITvsTrustedRootProvider");
    {
        // The caller object copies the settings into its own member, so this temporary may end
        // with the statement. The address given out at creation points into the caller object,
        // which therefore has to live until then.
        auto* caller = oru::Object<SettingsCaller, oru::abi_v2_allocator>::New(
            nullptr, BridgeProviderSettings(),
            crypto::tvs::trusted_root_provider::configurable_provider_settings_type);
        const auto held = oru::objptr_t<oru_helpers::IConstuctorCaller>::Attach(caller);
        TVS_SERVICES_CHECK(oru_helpers::AddClassConstructor(locator, configurable_provider, held.get()),
                           "Can't add settings for CLSID_ConfigurableProvider");
    }
    // With the start directory "/opt/app" the file opened is "tvscrl.rdb" in "/opt/app/Data";
    // OpenTvsCrlFile adds the file name.
    oru::wstring_t data = startDirectory;
    oru::filesystem::AppendPath(data, u"Data");
    oru::objptr_t<oru::IIO> stream;
    // Without a readable file neither the provider nor its storage is registered here, and setup
    // continues with the service below.
    if (OpenTvsCrlFile(locator, data, stream.put())) {
        TVS_SERVICES_CHECK(
            AddService(locator, crl_provider, &TvsObjectCreator<crl_provider>, ITvsCrlProvider::IID),
            "Can't add ITvsCrlProvider");
        const oru::objptr_t<storage::IDataStorage> storage = NewTvsDataStorage(stream.get());
        TVS_SERVICES_CHECK(oru_helpers::AddClassConstructorV2(locator, storage.get()),
                           "Can't add storage for CLSID_CrlProvider");
    }
    TVS_SERVICES_CHECK(AddService(locator, tvs_service, &TvsObjectCreator<tvs_service>, ITvsService::IID),
                       "Can't add ITvsService");
}

void LoadTvsTestRoots(oru::IServiceLocator* locator, const oru::wstring_t& startDirectory) {
    using namespace tvs_services;
    oru::objptr_t<oru::ITracer> tracer;
    // The tracer is required here: without one the function throws before it looks for the file.
    TVS_SERVICES_CHECK(oru::GetInterface(locator, 0, tracer), "Can't get ITracer");
    oru::wstring_t path = startDirectory;
    oru::filesystem::AppendPath(path, u"tvs_test_roots.json");
    struct stat status {};
    // Any failure of stat counts as "not found", also a denied access, and ends the function
    // normally. The temporary UTF-8 string lives until the call is over, so its pointer stays
    // valid.
    if (::stat(ToUtf8String(path).c_str(), &status) != 0) {
        Trace(tracer.get(), oru::trace::level_info, "TVS roots container not found");
        return;
    }
    oru::objptr_t<ITvsService> service;
    TVS_SERVICES_CHECK(oru::GetInterface(locator, 0, service), "Can't get ITvsService");
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    TVS_SERVICES_CHECK(service->CreateVerifier(1, RevocationDatabaseIsRequired, verifier.put()),
                       "Can't create ITvsSignatureVerifier");
    crypto::tvs::RootCertificates roots;
    const oru::ResultCode loaded = crypto::tvs::test_root_loader::LoadTestRoots(
        verifier.get(), tracer.get(), oru::wstring_t(path), platform::system_time_as_file_time(), &roots);
    // A container that cannot be loaded is traced and otherwise ignored, so the caller cannot tell
    // it from success. The code is printed as a signed number: 0x80000046 appears as -2147483578.
    if (oru::Failed(loaded)) {
        Trace(tracer.get(), oru::trace::level_error,
              "test_root_loader::LoadTestRoots, rc = " + std::to_string(static_cast<std::int32_t>(loaded)));
        return;
    }
    // An empty list leaves the provider alone, and the closing line then reports 0 roots.
    if (!roots.empty()) {
        oru::objptr_t<ITvsTrustedRootProvider> provider;
        const oru::ResultCode found = oru::GetInterface(locator, 0, provider);
        if (oru::Failed(found))
            throw oru::CheckResultFailedException(source_unit, __LINE__, found);
        // The loader is a further interface of the trusted root provider; a provider without it
        // cannot take the roots, and this is raised as an exception.
        oru::objptr_t<product_platform::ITvsAdditionalRootsLoader> loader;
        if (oru::Failed(oru::QueryInterface(provider.get(), loader)))
            throw oru::BadQueryInterfaceException(product_platform::ITvsAdditionalRootsLoader::IID);
        TVS_SERVICES_CHECK(loader->SetTestRoots(roots), "Failed to set test TVS roots");
    }
    Trace(tracer.get(), oru::trace::level_info,
          std::to_string(roots.size()) + " test TVS roots were successfully set");
}

bool OpenTvsCrlFile(oru::IServiceLocator* locator, const oru::wstring_t& folder, oru::IIO** stream) noexcept {
    try {
        oru::wstring_t path = folder;
        oru::filesystem::AppendPath(path, crypto::tvs::crl_provider::crl_item_name);
        // The open asks to share reading and deletion but not writing, which matters because a
        // storage may hold the stream long after this call.
        const oru::ResultCode rc =
            oru::CreateFileIO(path.c_str(), oru::io_read | oru::io_share_read | oru::io_share_delete, stream);
        // Throws on failure, so a failed open ends in the same handler as an error while the path
        // is built.
        oru::CheckSystemResult(tvs_services::source_unit, __LINE__, rc, u"Can't open TVS CRL file");
        return true;
    } catch (...) {
        // The code made from the exception is dropped; the caller learns only that the open
        // failed. Setup accepts that, while the update subscriber raises an exception of its own.
        oru::HandleCurrentException(locator, nullptr);
        return false;
    }
}

// Kept apart from OpenTvsCrlFile, which does not throw, so each caller decides whether a missing
// file is fatal.
void ThrowFailedToOpenTvsCrl() {
    throw oru::RuntimeError(oru::wstring_t(u"Failed to open tvscrl"));
}
