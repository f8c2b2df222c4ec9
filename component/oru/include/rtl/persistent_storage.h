// oru::IPersistentStorage: the persistent storage of one service, handed out by the persistent-storage
// provider. The service locator's intercepting view only passes it on, so it is declared here as an
// opaque interface; the storage operations belong to the storage's own definition.
#pragma once

#include "rtl/object.h"

namespace oru {

struct IPersistentStorage : IObject {
    static constexpr iid_t IID = iids::persistent_storage;

protected:
    ~IPersistentStorage() = default;
};

} // namespace oru
