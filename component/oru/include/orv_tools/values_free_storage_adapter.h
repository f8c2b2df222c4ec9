// The base services' values-free storage adapter factory (class 0x51efb850): wraps a storage for
// reading by the serializer.
#pragma once

#include "rtl/object.h"

namespace oru {

struct IStorage;

struct IValuesFreeStorageAdapterFactory : IObject {
    static constexpr iid_t IID = 0xcfd465f9;

    // An adapter over `storage` (one reference kept by the adapter).
    virtual ResultCode CreateValuesFreeStorageAdapter(IStorage* storage, IStorage** adapter) = 0;

protected:
    ~IValuesFreeStorageAdapterFactory() = default;
};

} // namespace oru
