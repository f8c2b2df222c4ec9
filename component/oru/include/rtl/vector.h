// oru::types::vector_t: the framework vector.
//
// Fields: begin, end, end of capacity and a counted oru::IAllocator reference (null: the process
// heap); an empty vector without allocator is four zero words and holds no block. The largest element
// count is the largest whose size in bytes fits in 32 bits.
//
// Growth by n elements (count elements held): count + n when count is smaller than n, else twice the
// count, kept within the largest count and never below 4 elements. Failures: std::length_error
// ("vector::append" on growth, "construct" on construction and copy) and std::bad_alloc; the vector is
// unchanged after either.
#pragma once

#include "rtl/exception_to_result.h"
#include "rtl/memory.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace oru::types {

template <class T, class Policy = abi_v1_allocator>
class vector_t {
    static_assert(std::is_same_v<Policy, abi_v1_allocator>,
                  "framework vectors use the abi_v1 allocator policy");

public:
    using value_type = T;
    using size_type = std::uint32_t;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_type max_count = static_cast<size_type>(0xFFFFFFFFu / sizeof(T));

    vector_t() noexcept = default;
    explicit vector_t(IAllocator* allocator) noexcept
        : m_allocator(detail::RetainAllocator(allocator)) {}

    // Empty with room for n elements.
    vector_t(reserve_t, std::size_t n, IAllocator* allocator = nullptr)
        : m_allocator(detail::RetainAllocator(allocator)) {
        try {
            if (n > max_count)
                throw std::length_error("construct");
            if (n > 0) {
                m_begin = m_end = allocate(n);
                m_end_of_capacity = m_begin + n;
            }
        } catch (...) {
            detail::ReleaseAllocator(m_allocator);
            throw;
        }
    }

    // A copy on the source's allocator, with exactly the source's count as capacity.
    vector_t(const vector_t& other)
        : vector_t(reserve_tag, other.size(), other.m_allocator) {
        // When a copy throws, the elements built so far are destroyed here and, the delegated
        // construction being complete, the destructor frees the block.
        m_end = std::uninitialized_copy(other.m_begin, other.m_end, m_begin);
    }

    // Takes over the block and an added reference to the source's allocator; the source is left
    // empty with its allocator.
    vector_t(vector_t&& other) noexcept
        : m_begin(std::exchange(other.m_begin, nullptr))
        , m_end(std::exchange(other.m_end, nullptr))
        , m_end_of_capacity(std::exchange(other.m_end_of_capacity, nullptr))
        , m_allocator(detail::RetainAllocator(other.m_allocator)) {}

    ~vector_t() {
        destroy_all();
        detail::ReleaseAllocator(m_allocator);
    }

    vector_t& operator=(const vector_t& other) {
        if (this != &other) {
            vector_t copy(other);
            swap(copy);
        }
        return *this;
    }
    vector_t& operator=(vector_t&& other) noexcept {
        vector_t taken(std::move(other));
        swap(taken);
        return *this;
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (m_end != m_end_of_capacity) {
            ::new (static_cast<void*>(m_end)) T(std::forward<Args>(args)...);
            return *m_end++;
        }
        grow(1, [&](T* at) { ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...); });
        return back();
    }

    // Resizes to n elements (new ones default-constructed); answers 0, or the code of the failure
    // (0x80000041 for a failed allocation or a length error).
    ResultCode resize(std::size_t n) noexcept {
        try {
            const size_type count = size();
            if (n <= count) {
                destroy_range(m_begin + n, m_end);
                m_end = m_begin + n;
            } else if (n - count <= static_cast<size_type>(m_end_of_capacity - m_end)) {
                construct_defaults(m_end, n - count);
                m_end = m_begin + n;
            } else {
                grow(n - count, [&](T* at) { construct_defaults(at, n - count); });
            }
            return codes::no_error;
        } catch (...) {
            return CurrentExceptionToResult();
        }
    }

    // Replaces the contents by a copy of [first, last) on this vector's allocator.
    template <class It>
    void assign(It first, It last) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        vector_t copy(reserve_tag, n, m_allocator);
        copy.m_end = std::uninitialized_copy(first, last, copy.m_begin);
        swap(copy);
    }

    void clear() noexcept {
        destroy_range(m_begin, m_end);
        m_end = m_begin;
    }

    void swap(vector_t& other) noexcept {
        std::swap(m_begin, other.m_begin);
        std::swap(m_end, other.m_end);
        std::swap(m_end_of_capacity, other.m_end_of_capacity);
        std::swap(m_allocator, other.m_allocator);
    }

    T& at(std::size_t i) {
        if (i >= size())
            throw std::out_of_range("oru::vector_t::at()");
        return m_begin[i];
    }
    const T& at(std::size_t i) const { return const_cast<vector_t*>(this)->at(i); }

    size_type size() const noexcept { return static_cast<size_type>(m_end - m_begin); }
    size_type capacity() const noexcept { return static_cast<size_type>(m_end_of_capacity - m_begin); }
    bool empty() const noexcept { return m_begin == m_end; }
    IAllocator* allocator() const noexcept { return m_allocator; }
    T* data() noexcept { return m_begin; }
    const T* data() const noexcept { return m_begin; }
    iterator begin() noexcept { return m_begin; }
    iterator end() noexcept { return m_end; }
    const_iterator begin() const noexcept { return m_begin; }
    const_iterator end() const noexcept { return m_end; }
    T& operator[](std::size_t i) noexcept { return m_begin[i]; }
    const T& operator[](std::size_t i) const noexcept { return m_begin[i]; }
    T& front() noexcept { return *m_begin; }
    T& back() noexcept { return m_end[-1]; }
    const T& front() const noexcept { return *m_begin; }
    const T& back() const noexcept { return m_end[-1]; }

private:
    T* allocate(std::size_t n) { return static_cast<T*>(detail::AllocateBlock(m_allocator, n * sizeof(T))); }

    static void destroy_range(T* first, T* last) noexcept {
        for (; first != last; ++first)
            first->~T();
    }

    static void construct_defaults(T* at, std::size_t n) {
        T* p = at;
        try {
            for (; p != at + n; ++p)
                ::new (static_cast<void*>(p)) T();
        } catch (...) {
            destroy_range(at, p);
            throw;
        }
    }

    void destroy_all() noexcept {
        destroy_range(m_begin, m_end);
        detail::FreeBlock(m_allocator, m_begin);
    }

    // Moves to a larger block with room for n more elements: the new ones are built at their final
    // place first (by `build`), then the old ones are moved over. Unchanged when anything throws.
    template <class Build>
    void grow(std::size_t n, Build build) {
        const size_type count = size();
        if (n > std::size_t{max_count} - count)
            throw std::length_error("vector::append");
        const std::size_t wanted = count < n ? count + n : std::size_t{count} * 2;
        const std::size_t capacity = std::max<std::size_t>(std::min<std::size_t>(wanted, max_count), 4);
        T* block = allocate(capacity);
        T* moved_end = block;
        bool built = false;
        try {
            build(block + count);
            built = true;
            for (T* p = m_begin; p != m_end; ++p, ++moved_end)
                ::new (static_cast<void*>(moved_end)) T(std::move_if_noexcept(*p));
        } catch (...) {
            destroy_range(block, moved_end);
            if (built)
                destroy_range(block + count, block + count + n);
            detail::FreeBlock(m_allocator, block);
            throw;
        }
        destroy_all();
        m_begin = block;
        m_end = block + count + n;
        m_end_of_capacity = block + capacity;
    }

    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_end_of_capacity = nullptr;
    IAllocator* m_allocator = nullptr;
};

} // namespace oru::types
