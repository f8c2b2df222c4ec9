// oru_helpers::InterceptServiceLocatorImpl: the view of the service locator that one service object
// is created with. Over its parent it adds the service's trace prefix (oru::ITracer answers with a
// prefix tracer), the service's persistent storage (oru::IPersistentStorage from the persistent-storage
// provider, asked with the service key) and its dependencies (key-0 requests try each dependency key in
// order first).
#pragma once

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/test_pstorage_provider.h"
#include "rtl/vector.h"
#include "system/sync/lock_traits.h"

namespace oru_helpers {

class InterceptServiceLocatorImpl : public oru::CompositeServiceStrategyHelper, public oru::IServiceLocator {
public:
    using interfaces = oru::interface_list<oru::IServiceLocator>;

    // Takes the parent's allocator, tracer and the parent (throws oru::GetInterfaceException).
    explicit InterceptServiceLocatorImpl(oru::IServiceLocator* parent);

    // Copies the dependencies and the key; a non-empty prefix makes a prefix tracer over the parent's
    // tracer. 0x80000041 when memory runs out; other failures of the tracer lookup are returned.
    oru::ResultCode Initialize(const oru::types::vector_t<std::uint32_t>& dependencies, std::uint32_t key,
                               const oru::string_t& prefix) noexcept;

    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override;

protected:
    ~InterceptServiceLocatorImpl() = default;

private:
    oru::ResultCode GetPersistentStorage(void** out) noexcept;

    oru::types::vector_t<std::uint32_t> m_dependencies;
    std::uint32_t m_key = 0;
    oru::objptr_t<oru::ITracer> m_prefix_tracer;
    oru::objptr_t<ITestPStorageProvider> m_provider;
    oru::detail::CriticalSection m_section;
};

} // namespace oru_helpers
