// Finding the meta information of a record type by its struct id.
//
// Meta information comes from providers (interface 0xa53230cb) that component modules and the
// program register with the base services' structure meta-information registry (registration
// interface 0x9f0effd8, rtl/provider_registration.h); the registry answers lookups itself through
// 0xfe7da4e6 and, over all its providers, through 0xa53230cb.
#pragma once

#include "rtl/object.h"
#include "rtl/ser_descriptor.h"

#include <cstdint>

namespace oru {

struct IServiceLocator;

struct IStructMetaInfoProvider : IObject {
    static constexpr iid_t IID = 0xa53230cb;

    // The number of record types the provider describes.
    virtual ResultCode GetStructCount(std::uint32_t* count) = 0;
    // The meta information of `struct_id`; 0x8000004C "Not found" when the provider does not know it.
    virtual ResultCode GetStructMetaInfo(std::uint32_t struct_id, const StructMetaInfo** meta) = 0;

protected:
    ~IStructMetaInfoProvider() = default;
};

struct IStructMetaInfoRegistry : IObject {
    static constexpr iid_t IID = 0xfe7da4e6;

    // The meta information of `struct_id` among the registered providers; 0x8000004C when none knows it.
    virtual ResultCode FindStructMetaInfo(std::uint32_t struct_id, const StructMetaInfo** meta) = 0;

protected:
    ~IStructMetaInfoRegistry() = default;
};

// The meta information of `struct_id`: first from the registry (0xfe7da4e6), then from the provider
// (0xa53230cb) the locator answers. Raises oru::InvalidResultException with "No meta info provider"
// when the locator has no provider, and with "This structure is not registered at meta info
// provider" and the provider's code when it does not know the id.
const StructMetaInfo* GetStructMetaInfo(IServiceLocator* locator, std::uint32_t struct_id);

} // namespace oru
