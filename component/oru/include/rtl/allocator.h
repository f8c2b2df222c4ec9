// oru::IAllocator: the memory of a framework service locator, shared across component modules.
#pragma once

#include "rtl/object.h"

#include <cstddef>

namespace oru {

// Sizes are pointer-sized (std::size_t), as every size that a pointer's block can have.
struct IAllocator : IObject {
    static constexpr iid_t IID = iids::allocator;

    // A block of `size` bytes, or null when no memory is left.
    virtual void* Alloc(std::size_t size) = 0;
    // The block moved to `size` bytes (its contents kept), or null when no memory is left (the old
    // block then stays valid).
    virtual void* Realloc(void* block, std::size_t size) = 0;
    // Gives a block back.
    virtual void Free(void* block) = 0;

protected:
    ~IAllocator() = default;
};

} // namespace oru
