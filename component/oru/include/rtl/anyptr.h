// oru::anyptr_t: a typed value held by pointer: the object, its record type's meta information and a
// counted reference to the owner of the object's memory.
//
// Copies share the object: copying adds a reference to the owner (an empty source gives an empty
// holder) and destruction releases that reference only. The value itself ends with Reset, which
// destroys it through the type's descriptor and gives its memory back to the owner.
//
// Decision: the owner is held as the oru::IAllocator whose block the object occupies (an IAllocator
// is an oru::IObject), since that is what Reset gives the memory back to.
#pragma once

#include "rtl/allocator.h"
#include "rtl/objptr.h"
#include "rtl/ser_descriptor.h"

#include <new>
#include <utility>

namespace oru {

class anyptr_t {
public:
    anyptr_t() noexcept = default;
    anyptr_t(const anyptr_t& other) noexcept
        : m_object(other.m_owner ? other.m_object : nullptr)
        , m_meta(other.m_owner ? other.m_meta : nullptr)
        , m_owner(other.m_owner) {}
    anyptr_t& operator=(const anyptr_t& other) noexcept {
        anyptr_t copy(other);
        swap(copy);
        return *this;
    }
    ~anyptr_t() = default;

    // A copy of `source` (of type `meta`) made in a block of `owner`; throws std::bad_alloc when the
    // block cannot be had or the copy runs out of memory (nothing is left behind then).
    static anyptr_t MakeCopy(const void* source, const StructMetaInfo* meta, IAllocator* owner) {
        if (!meta || !meta->descriptor || !owner)
            throw std::bad_alloc();
        void* object = meta->descriptor->Create(source, owner);
        if (!object)
            throw std::bad_alloc();
        anyptr_t held;
        held.m_object = object;
        held.m_meta = meta;
        held.m_owner = objptr_t<IAllocator>(owner);
        return held;
    }

    // Destroys the value through its descriptor, frees its block through the owner and empties the
    // holder. An empty holder stays empty.
    void Reset() noexcept {
        if (m_object && m_meta && m_meta->descriptor && m_owner) {
            m_meta->descriptor->Destroy(m_object);
            m_owner->Free(m_object);
        }
        m_object = nullptr;
        m_meta = nullptr;
        m_owner.reset();
    }

    void swap(anyptr_t& other) noexcept {
        std::swap(m_object, other.m_object);
        std::swap(m_meta, other.m_meta);
        std::swap(m_owner, other.m_owner);
    }

    void* get() const noexcept { return m_object; }
    const StructMetaInfo* meta() const noexcept { return m_meta; }
    IAllocator* owner() const noexcept { return m_owner.get(); }
    bool empty() const noexcept { return m_object == nullptr; }

private:
    void* m_object = nullptr;
    const StructMetaInfo* m_meta = nullptr;
    objptr_t<IAllocator> m_owner;
};

} // namespace oru
