// The structure meta-information registry of tl_service ("oru.services.GlobalStructMetaInfoRegistry",
// class 0xd7f83506): keeps the meta-information providers registered with it, in the order of their
// registration, and answers lookups over them, as registry (0xfe7da4e6) and as provider (0xa53230cb).
#pragma once

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/provider_registration.h"
#include "rtl/struct_meta_info.h"

#include <shared_mutex>
#include <vector>

namespace tl_service {

class StructMetaInfoRegistry : public oru::IStructMetaInfoProvider,
                               public oru::IStructMetaInfoRegistry,
                               public oru_helpers::IMetaInfoProviderRegistration {
public:
    using interfaces = oru::interface_list<oru::IStructMetaInfoProvider, oru::IStructMetaInfoRegistry,
                                           oru_helpers::IMetaInfoProviderRegistration>;

    // Not provided (0x80000043).
    oru::ResultCode GetStructCount(std::uint32_t* count) override;
    oru::ResultCode GetStructMetaInfo(std::uint32_t struct_id, const oru::StructMetaInfo** meta) override;
    oru::ResultCode FindStructMetaInfo(std::uint32_t struct_id, const oru::StructMetaInfo** meta) override;
    // Keeps the provider (a reference added); 1 when it is registered already, 0x80000046 for null or
    // for an object that does not answer 0xa53230cb.
    oru::ResultCode RegisterProvider(oru::IObject* provider) override;

protected:
    ~StructMetaInfoRegistry() = default;

private:
    std::shared_mutex m_lock;
    std::vector<oru::objptr_t<oru::IStructMetaInfoProvider>> m_providers;
};

} // namespace tl_service
