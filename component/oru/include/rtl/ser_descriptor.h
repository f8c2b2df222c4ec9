// Serialization descriptors: how the framework's serializers and storages read and write plain
// records of the program without knowing their types.
//
// Every record type has one static oru::StructMetaInfo: its struct id, name, size, field table and a
// descriptor object (oru::SerObjDescriptorHelper) that constructs, copies, moves and destroys values
// of the type. A vector member's field entry points to a vector descriptor (oru::SerVectorHelper) that
// sizes, indexes and resizes the vector and names the element type's meta information.
//
// Places and sizes are those of this build: offsets and sizes come from offsetof and sizeof, so
// pointer-sized members keep their natural width.
#pragma once

#include "rtl/allocator.h"
#include "rtl/result_code.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace oru {

class SerObjDescriptorHelper;
class SerVectorHelper;

// Field type codes of the field tables (the struct id of a record type stands for a vector of it).
namespace ser {
constexpr std::uint32_t type_binary = 0x0F;   // inline byte array of the entry's size (flag_binary)
constexpr std::uint32_t type_uint32 = 0x12;   // 32-bit unsigned number
constexpr std::uint32_t type_bool = 0x26;     // bool, one byte
constexpr std::uint32_t type_datetime = 0x27; // 64-bit file time
constexpr std::uint32_t type_wstring = 0x40;  // oru::basic_string_t<char16_t>

constexpr std::uint32_t flag_binary = 0x4000;
constexpr std::uint32_t flag_struct_vector = 0x12000; // oru::types::vector_t of records
constexpr std::uint32_t flags_end = 0xFFFFFFFF;       // flags of the closing entry
} // namespace ser

// One field of a record type. The table ends with an entry whose name is null and whose flags are
// ser::flags_end.
struct SerFieldInfo {
    std::uint32_t type;
    const char* name;
    std::uint32_t flags;
    std::uint32_t offset; // bytes from the record's start
    std::uint32_t size;   // bytes
    std::uint32_t reserved_1;
    std::uint32_t reserved_2;
    const SerVectorHelper* vector; // only for vector members
    std::uint32_t reserved_3;
};

// The closing entry of a field table.
constexpr SerFieldInfo ser_fields_end = {0, nullptr, ser::flags_end, 0, 0, 0, 0, nullptr, 0};

// The static description of one record type.
struct StructMetaInfo {
    std::uint32_t struct_id;
    const char* name;
    std::uint32_t size; // of one value, bytes
    const SerFieldInfo* fields;
    const SerObjDescriptorHelper* descriptor;
};

// Whether `field` is the closing entry of its table.
constexpr bool IsFieldsEnd(const SerFieldInfo& field) {
    return field.name == nullptr && field.flags == ser::flags_end;
}

// Constructs, copies, moves and destroys values of one record type. The operations never throw except
// Construct and Copy (and Create through them), which may throw std::bad_alloc from the texts they copy.
class SerObjDescriptorHelper {
public:
    // Copy-constructs a value at `place` from `source`, or default-constructs one when it is null.
    virtual void Construct(void* place, const void* source) const = 0;
    // A value built as Construct does in a block of the allocator; null (nothing constructed) when the
    // allocator is null or answers null. The block goes back to the allocator when the construction
    // throws.
    virtual void* Create(const void* source, IAllocator* allocator) const = 0;
    // Runs the destructor in place; the memory is not freed.
    virtual void Destroy(void* value) const noexcept = 0;
    // Assigns `source` to `target` member by member.
    virtual void Copy(const void* source, void* target) const = 0;
    // Moves `source` into `target` member by member (texts and vectors hand over their buffers and
    // allocators, the source is left empty); returns true.
    virtual bool Move(void* source, void* target) const noexcept = 0;
    // Whether two values are equal member by member.
    virtual bool Equal(const void* a, const void* b) const = 0;

protected:
    ~SerObjDescriptorHelper() = default;
};

// The descriptor of record type T (default-constructible, copyable, nothrow-movable, with ==).
template <class T>
class SerObjDescriptorImpl final : public SerObjDescriptorHelper {
public:
    constexpr SerObjDescriptorImpl() = default;

    void Construct(void* place, const void* source) const override {
        if (source)
            ::new (place) T(*static_cast<const T*>(source));
        else
            ::new (place) T();
    }
    void* Create(const void* source, IAllocator* allocator) const override {
        if (!allocator)
            return nullptr;
        void* block = allocator->Alloc(sizeof(T));
        if (!block)
            return nullptr;
        try {
            Construct(block, source);
        } catch (...) {
            allocator->Free(block);
            throw;
        }
        return block;
    }
    void Destroy(void* value) const noexcept override { static_cast<T*>(value)->~T(); }
    void Copy(const void* source, void* target) const override {
        *static_cast<T*>(target) = *static_cast<const T*>(source);
    }
    bool Move(void* source, void* target) const noexcept override {
        *static_cast<T*>(target) = std::move(*static_cast<T*>(source));
        return true;
    }
    bool Equal(const void* a, const void* b) const override {
        return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    }
};

// Sizes, indexes and resizes one vector member. A null vector or out pointer gives 0x80000046.
class SerVectorHelper {
public:
    // Resizes to `count` elements (new ones default-constructed); failures as codes.
    virtual ResultCode Resize(void* vector, std::uint32_t count) const noexcept = 0;
    virtual ResultCode Size(const void* vector, std::uint32_t* count) const noexcept = 0;
    // The element at `index`; 0x80000046 at or behind the count.
    virtual ResultCode At(void* vector, std::uint32_t index, void** element) const noexcept = 0;
    // The element type's meta information; 0x8000004C "Not found" when none is set.
    virtual ResultCode ElementMetaInfo(const StructMetaInfo** meta) const noexcept = 0;
    virtual ResultCode ElementSize(std::uint32_t* size) const noexcept = 0;

protected:
    ~SerVectorHelper() = default;
};

template <class Vector>
class SerVectorHelperImpl;

// The vector descriptor of oru::types::vector_t<T>. It is given the address of the element type's
// global meta-information pointer, which it reads at each call (the pointer is set at start-up).
template <template <class, class> class VectorT, class T, class Policy>
class SerVectorHelperImpl<VectorT<T, Policy>> final : public SerVectorHelper {
    using Vector = VectorT<T, Policy>;

public:
    explicit constexpr SerVectorHelperImpl(const StructMetaInfo* const* element_meta)
        : m_element_meta(element_meta) {}

    ResultCode Resize(void* vector, std::uint32_t count) const noexcept override {
        if (!vector)
            return codes::invalid_argument;
        return static_cast<Vector*>(vector)->resize(count);
    }
    ResultCode Size(const void* vector, std::uint32_t* count) const noexcept override {
        if (!vector || !count)
            return codes::invalid_argument;
        *count = static_cast<const Vector*>(vector)->size();
        return codes::no_error;
    }
    ResultCode At(void* vector, std::uint32_t index, void** element) const noexcept override {
        if (!vector || !element)
            return codes::invalid_argument;
        Vector& v = *static_cast<Vector*>(vector);
        if (index >= v.size())
            return codes::invalid_argument;
        *element = &v[index];
        return codes::no_error;
    }
    ResultCode ElementMetaInfo(const StructMetaInfo** meta) const noexcept override {
        if (!meta)
            return codes::invalid_argument;
        if (!m_element_meta || !*m_element_meta)
            return codes::not_found;
        *meta = *m_element_meta;
        return codes::no_error;
    }
    ResultCode ElementSize(std::uint32_t* size) const noexcept override {
        if (!size)
            return codes::invalid_argument;
        *size = static_cast<std::uint32_t>(sizeof(T));
        return codes::no_error;
    }

private:
    const StructMetaInfo* const* m_element_meta;
};

// The vector descriptor used where no vector is described: every operation answers 0x80000042.
template <class T>
class NoSerVectorHelperImpl;

template <>
class NoSerVectorHelperImpl<void> final : public SerVectorHelper {
public:
    constexpr NoSerVectorHelperImpl() = default;

    ResultCode Resize(void*, std::uint32_t) const noexcept override { return codes::not_supported; }
    ResultCode Size(const void*, std::uint32_t*) const noexcept override { return codes::not_supported; }
    ResultCode At(void*, std::uint32_t, void**) const noexcept override { return codes::not_supported; }
    ResultCode ElementMetaInfo(const StructMetaInfo**) const noexcept override {
        return codes::not_supported;
    }
    ResultCode ElementSize(std::uint32_t*) const noexcept override { return codes::not_supported; }
};

// A field entry for member `member` of record `Record`, with its type code, name and flags.
#define ORU_SER_FIELD(Record, member, type, name, flags)                                                     \
    ::oru::SerFieldInfo {                                                                                    \
        (type), (name), (flags), static_cast<std::uint32_t>(offsetof(Record, member)),                       \
            static_cast<std::uint32_t>(sizeof(Record::member)), 0, 0, nullptr, 0                             \
    }
// The same for a vector member, with its vector descriptor.
#define ORU_SER_VECTOR_FIELD(Record, member, element_struct_id, name, helper)                                \
    ::oru::SerFieldInfo {                                                                                    \
        (element_struct_id), (name), ::oru::ser::flag_struct_vector,                                         \
            static_cast<std::uint32_t>(offsetof(Record, member)),                                            \
            static_cast<std::uint32_t>(sizeof(Record::member)), 0, 0, (helper), 0                            \
    }

} // namespace oru
