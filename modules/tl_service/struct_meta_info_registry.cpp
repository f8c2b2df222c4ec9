/*
 * Answers a structure id by asking the registered providers in turn; the first that succeeds with
 * a non-null result wins, so registration order sets precedence. Lookups take the lock shared and
 * can run side by side, while registration takes it alone.
 */
#include "struct_meta_info_registry.h"

#include "base_service_factories.h"
#include "class_factory.h"

#include <mutex>

namespace tl_service {

oru::ResultCode StructMetaInfoRegistry::GetStructCount(std::uint32_t*) {
    return oru::codes::not_implemented;
}

oru::ResultCode StructMetaInfoRegistry::GetStructMetaInfo(std::uint32_t struct_id,
                                                          const oru::StructMetaInfo** meta) {
    // Both lookup interfaces end in the same search and give the same answers.
    return FindStructMetaInfo(struct_id, meta);
}

oru::ResultCode StructMetaInfoRegistry::FindStructMetaInfo(std::uint32_t struct_id,
                                                           const oru::StructMetaInfo** meta) {
    if (!meta)
        return oru::codes::invalid_argument;
    try {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (const auto& provider : m_providers) {
            // Reset for each provider, and checked besides the code, so a success without a result
            // moves on to the next one. When none answers, *meta is left as the caller had it.
            const oru::StructMetaInfo* found = nullptr;
            if (!oru::Failed(provider->GetStructMetaInfo(struct_id, &found)) && found) {
                *meta = found;
                return oru::codes::no_error;
            }
        }
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::not_found;
}

oru::ResultCode StructMetaInfoRegistry::RegisterProvider(oru::IObject* provider) {
    if (!provider)
        return oru::codes::invalid_argument;
    oru::objptr_t<oru::IStructMetaInfoProvider> held;
    // The list holds the interface that lookups call, and the pointer got here is also the one
    // compared for duplicates. The query runs before the lock is taken.
    if (oru::Failed(oru::QueryInterface(provider, held)))
        return oru::codes::invalid_argument;
    // The registry would ask itself for ever.
    if (held.get() == static_cast<oru::IStructMetaInfoProvider*>(this))
        return oru::codes::invalid_argument;
    try {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        for (const auto& known : m_providers)
            if (known.get() == held.get())
                return oru::codes::false_result;
        // Moves the reference already held into the list, so no further one is added.
        m_providers.push_back(std::move(held));
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::no_error;
}

oru::ResultCode MakeMetaInfoRegistryFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<StructMetaInfoRegistry>(locator, out);
}

} // namespace tl_service
