/*
 * Gives one service its own view of the parent locator. Initialize stores the dependency keys, the
 * service's key and, for a non-empty prefix, a tracer that wraps the parent's; it has to run
 * before the view is used. GetInterface then answers tracer and persistent storage requests from
 * this private state where it can, and leaves the rest to the parent.
 */
#include "util/intercept_service_locator.h"

#include "rtl/persistent_storage.h"
#include "rtl/prefix_tracer.h"

#include <exception>

namespace oru_helpers {

InterceptServiceLocatorImpl::InterceptServiceLocatorImpl(oru::IServiceLocator* parent)
    : CompositeServiceStrategyHelper(parent) {}

oru::ResultCode
InterceptServiceLocatorImpl::Initialize(const oru::types::vector_t<std::uint32_t>& dependencies,
                                        std::uint32_t key, const oru::string_t& prefix) noexcept {
    try {
        m_dependencies = dependencies;
        m_key = key;
        if (!prefix.empty()) {
            oru::objptr_t<oru::ITracer> parent_tracer;
            const oru::ResultCode rc = oru::GetInterface(Locator(), 0, parent_tracer);
            if (oru::Failed(rc))
                return rc;
            m_prefix_tracer =
                oru::trace::CreatePrefixTracer(parent_tracer.get(), prefix.data(), prefix.size());
        }
    } catch (const std::exception&) {
        return oru::codes::out_of_memory;
    }
    return oru::codes::no_error;
}

oru::ResultCode InterceptServiceLocatorImpl::GetPersistentStorage(void** out) noexcept {
    oru::objptr_t<ITestPStorageProvider> provider;
    {
        // The provider is looked up on first need and kept; while it is missing, the next call
        // looks again. The local copy lets the provider be called after the lock is left.
        oru::detail::CriticalSectionLock lock(m_section);
        if (!m_provider)
            oru::GetInterface(Locator(), 0, m_provider);
        provider = m_provider;
    }
    if (!provider)
        return oru::codes::interface_not_supported;
    oru::IPersistentStorage* storage = nullptr;
    const oru::ResultCode rc = provider->GetPersistentStorage(m_key, &storage);
    if (oru::Failed(rc) || !storage)
        return oru::Failed(rc) ? rc : oru::codes::interface_not_supported;
    *out = storage;
    return oru::codes::no_error;
}

oru::ResultCode InterceptServiceLocatorImpl::GetInterface(oru::iid_t iid, std::uint32_t key, void** out) {
    if (!out)
        return oru::codes::invalid_argument;
    if (iid == oru::ITracer::IID && m_prefix_tracer)
        return m_prefix_tracer->QueryInterface(iid, out);
    // A failure here is not returned: the request goes on to the ordinary lookup below.
    if (iid == oru::IPersistentStorage::IID && !oru::Failed(GetPersistentStorage(out)))
        return oru::codes::no_error;
    // With dependencies 7 and 9, key 0 tries 7, then 9, then 0 itself. A non-zero key skips the
    // list.
    if (key == 0) {
        for (std::uint32_t dependency : m_dependencies)
            if (!oru::Failed(Locator()->GetInterface(iid, dependency, out)))
                return oru::codes::no_error;
    }
    return Locator()->GetInterface(iid, key, out);
}

} // namespace oru_helpers
