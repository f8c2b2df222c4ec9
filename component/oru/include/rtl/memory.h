// Memory of the framework's strings and vectors: a bound oru::IAllocator, or the process heap when
// none is bound.
#pragma once

#include "rtl/allocator.h"

#include <cstddef>

namespace oru {

// Allocation tags: abi_v1_allocator is the policy of the framework's vectors (a counted IAllocator
// reference or the process heap), abi_v2_allocator the process-heap policy of memory resources and
// of objects built on the process heap.
struct abi_v1_allocator {};
struct abi_v2_allocator {};

// Selects the constructors of strings and vectors that reserve room without adding contents.
struct reserve_t {};
inline constexpr reserve_t reserve_tag{};

namespace detail {

// `bytes` from the allocator, or from the process heap when it is null; throws std::bad_alloc when
// either answers null.
void* AllocateBlock(IAllocator* allocator, std::size_t bytes);
// Gives a block of AllocateBlock back the same way; null does nothing.
void FreeBlock(IAllocator* allocator, void* block) noexcept;

// Adds a reference to an allocator (null is the process heap and needs none).
inline IAllocator* RetainAllocator(IAllocator* allocator) noexcept {
    if (allocator)
        allocator->AddRef();
    return allocator;
}
inline void ReleaseAllocator(IAllocator* allocator) noexcept {
    if (allocator)
        allocator->Release();
}

// Holds a string's old block while an operation still reads from it and frees it, through the
// owner's allocator, when the operation ends or unwinds.
struct DeferredFree {
    void* block;
    IAllocator* const& allocator; // the owner's allocator field
    std::size_t units;

    explicit DeferredFree(IAllocator* const& owner_allocator) noexcept
        : block(nullptr)
        , allocator(owner_allocator)
        , units(0) {}
    DeferredFree(const DeferredFree&) = delete;
    DeferredFree& operator=(const DeferredFree&) = delete;
    ~DeferredFree() { FreeBlock(allocator, block); }
};

} // namespace detail

// A memory resource: allocate, deallocate and is-equal, in this slot order.
class polymorphic_memory_resource {
public:
    virtual void* allocate(std::size_t bytes) = 0;
    virtual void deallocate(void* block) noexcept = 0;
    virtual bool is_equal(const polymorphic_memory_resource& other) const noexcept = 0;

protected:
    ~polymorphic_memory_resource() = default;
};

template <class Policy, class... Rest>
class type_erased_memory_resource;

// The framework's memory resource over the process heap; any two are equal.
template <class... Rest>
class type_erased_memory_resource<abi_v2_allocator, Rest...> final : public polymorphic_memory_resource {
public:
    void* allocate(std::size_t bytes) override { return detail::AllocateBlock(nullptr, bytes); }
    void deallocate(void* block) noexcept override { detail::FreeBlock(nullptr, block); }
    bool is_equal(const polymorphic_memory_resource&) const noexcept override { return true; }
};

} // namespace oru
