// oru::IPersistentStorage: the persistent storage of one service, handed out by the persistent-storage
// provider: a storage node of its own with the thirteen operations of oru::IStorage, in the same order,
// under an interface id of its own.
#pragma once

#include "rtl/storage.h"

namespace oru {

struct IPersistentStorage : IStorage {
    static constexpr iid_t IID = iids::persistent_storage;

protected:
    ~IPersistentStorage() = default;
};

} // namespace oru
