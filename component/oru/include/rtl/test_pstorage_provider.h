// oru_helpers::ITestPStorageProvider: the provider of each service's persistent storage.
#pragma once

#include "rtl/persistent_storage.h"

#include <cstdint>

namespace oru_helpers {

struct ITestPStorageProvider : oru::IObject {
    static constexpr oru::iid_t IID = oru::iids::pstorage_provider;

    // The persistent storage of the service registered under `key`, with one reference.
    virtual oru::ResultCode GetPersistentStorage(std::uint32_t key, oru::IPersistentStorage** out) = 0;

protected:
    ~ITestPStorageProvider() = default;
};

} // namespace oru_helpers
