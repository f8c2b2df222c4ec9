/*
 * Looks up a structure's meta information by id, first in an optional registry and then in a
 * provider. A registry that is absent, fails or knows nothing is passed over silently; only the
 * provider step throws, so the returned pointer is non-null.
 */
#include "rtl/struct_meta_info.h"

#include "rtl/service_locator.h"

namespace oru {

namespace {
// Lines of the two failures, as the lookup's unit reports them.
constexpr std::int32_t no_provider_line = 41;
constexpr std::int32_t not_registered_line = 43;
} // namespace

const StructMetaInfo* GetStructMetaInfo(IServiceLocator* locator, std::uint32_t struct_id) {
    const StructMetaInfo* meta = nullptr;
    {
        objptr_t<IStructMetaInfoRegistry> registry;
        if (!Failed(GetInterface(locator, 0, registry)) &&
            !Failed(registry->FindStructMetaInfo(struct_id, &meta)) && meta)
            return meta;
    }
    objptr_t<IStructMetaInfoProvider> provider;
    const ResultCode rc = GetInterface(locator, 0, provider);
    if (Failed(rc))
        throw InvalidResultException(no_provider_line, rc, u"No meta info provider");
    // Drops whatever the registry call left there, so the check below sees only the provider's
    // answer.
    meta = nullptr;
    const ResultCode found = provider->GetStructMetaInfo(struct_id, &meta);
    if (Failed(found) || !meta)
        throw InvalidResultException(not_registered_line, Failed(found) ? found : codes::not_found,
                                     u"This structure is not registered at meta info provider");
    return meta;
}

} // namespace oru
