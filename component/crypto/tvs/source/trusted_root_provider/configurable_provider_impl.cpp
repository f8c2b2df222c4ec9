/*
 * Resolves the root names in the settings against the built-in table once, at construction, and
 * then answers class queries from the resulting map. The map holds only pointer ranges into the
 * built-in bytes, and it is const after construction, so a query reads it without changing it. The
 * certificate bytes are copied only when a query hands them to its caller. An unknown name stops
 * creation, so no provider exists with part of its list.
 */
#include "trusted_root_provider/configurable_provider_impl.h"

#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "service/utils.h"
#include "tvs/tvs_trace.h"

#include <cstring>

namespace crypto::tvs::trusted_root_provider {

namespace {

constexpr const char* source_path =
    "component/crypto/tvs/source/trusted_root_provider/configurable_provider_impl";

// Compares the length first, so memcmp stays within both names and a mere prefix does not match:
// "ab" never finds "abc". The result points into the built-in table.
const BuiltInRoot* FindRoot(const oru::basic_string_t<char>& name) noexcept {
    std::size_t count = 0;
    const BuiltInRoot* table = BuiltInRoots(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strlen(table[i].name) == name.size() &&
            std::memcmp(table[i].name, name.data(), name.size()) == 0)
            return &table[i];
    }
    return nullptr;
}

} // namespace

ConfigurableProviderImpl::ClassMap
ConfigurableProviderImpl::BuildClassMap(const ConfigurableProviderSettings& settings) {
    ClassMap classes;
    for (const RootCertificateEntry& entry : settings.roots) {
        const BuiltInRoot* root = FindRoot(entry.name);
        if (!root)
            throw oru::ResultCodeException(source_path, __LINE__, oru::codes::not_found);
        // No bytes are copied here, so the built-in data must outlive the provider.
        const RootView view{root->bytes, root->bytes + root->size};
        // Class 0 collects every listed root, whatever classes its entry names.
        classes[0].push_back(view);
        for (const std::uint32_t id : entry.classes) {
            // Skipping 0 avoids a second copy under class 0: classes {0, 5} put the root once
            // under 0 and once under 5. Other repeats are kept, so {5, 5} lists it twice under 5.
            if (id != 0)
                classes[id].push_back(view);
        }
    }
    return classes;
}

ConfigurableProviderImpl::ConfigurableProviderImpl(oru::IServiceLocator* locator,
                                                   const ConfigurableProviderSettings& settings)
    : TracerHolder(oru::GetTracer(locator).get())
    , m_classes(BuildClassMap(settings)) {}

oru::ResultCode ConfigurableProviderImpl::GetTrustedRootCertificates(std::uint32_t class_id,
                                                                     RootCertificates* roots) noexcept {
    try {
        {
            TVS_TRACE_LINE(line, Tracer(), oru::trace::level_detail);
            if (line)
                line.Text("BEGIN ").Text("class = ").Unsigned(class_id).Commit();
        }
        const auto found = m_classes.find(class_id);
        if (found == m_classes.end() || found->second.empty()) {
            TVS_TRACE_LINE(line, Tracer(), oru::trace::level_error);
            if (line)
                service::WriteReturn(line, oru::codes::not_found).Commit();
            return oru::codes::not_found;
        }
        // Tested after the lookup, so an unknown class with a null `roots` gives not_found.
        if (!roots)
            return oru::codes::invalid_argument;
        // Filled aside and moved out at the end, so an exception while copying leaves the caller's
        // list as it was.
        RootCertificates copy(oru::reserve_tag, found->second.size());
        for (const RootView& view : found->second) {
            RootCertificate bytes;
            bytes.assign(view.begin, view.end);
            copy.push_back(std::move(bytes));
        }
        *roots = std::move(copy);
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_detail);
        if (line)
            service::WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(Tracer(), "tvs");
        TVS_TRACE_LINE(line, Tracer(), service::FailureLevel(rc));
        if (line)
            service::WriteReturn(line, rc).Text("Exception managed! ").Commit();
        return rc;
    }
}

oru::ResultCode CreateConfigurableProvider(oru::IServiceLocator* locator,
                                           const ConfigurableProviderSettings* settings,
                                           oru::IObject** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        // Null settings act as an empty list: creation succeeds, and each query then returns
        // not_found.
        const ConfigurableProviderSettings empty;
        ITvsTrustedRootProvider* provider =
            ConfigurableProviderObject::New(locator, locator, settings ? *settings : empty);
        *out = provider;
        return oru::codes::no_error;
    } catch (const oru::ResultCodeException& e) {
        // An unknown root name: the provider's own refusal, returned without a line.
        return e.Code();
    } catch (...) {
        return oru::HandleCurrentException(locator, "oruCreateObject: ");
    }
}

} // namespace crypto::tvs::trusted_root_provider
