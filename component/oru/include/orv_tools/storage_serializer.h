// The base services' storage serializer (class 0x79131e29): writes a record into a storage node and
// reads it back, field by field, through the record type's meta information (rtl/ser_descriptor.h).
//
// Mapping of a record onto a node: every scalar field is a value named as the field (32-bit numbers,
// bools, date-times, UTF-16 texts and byte arrays as variants of those types); a vector of records is
// a sub-node named as the field that holds one sub-node "item" per element, in order, each holding the
// element's fields. Reading keeps the defaults of fields the node does not hold.
#pragma once

#include "rtl/object.h"
#include "rtl/ser_descriptor.h"

#include <cstdint>

namespace oru {

struct IStorage;

// A record together with its meta information.
struct SerObjectRef {
    const StructMetaInfo* meta;
    void* object;
};

// Where a deserialization stopped: the record type's name, the field's name (either may be null)
// and the element index within a vector field, -1 outside one. The texts live as long as the
// error-information object.
struct SerializationErrorRecord {
    const char* object_name;
    const char* field_name;
    std::int32_t index;
};

struct ISerializationErrorInfo : IObject {
    static constexpr iid_t IID = 0xfec74de4;

    virtual ResultCode GetErrorInfo(SerializationErrorRecord* record) = 0;

protected:
    ~ISerializationErrorInfo() = default;
};

struct IStorageSerializer : IObject {
    static constexpr iid_t IID = 0x16fb48d6;

    // Not provided by the base services' serializer (0x80000043).
    virtual ResultCode SerializeObject(IStorage* node, const SerObjectRef* source) = 0;
    // Writes the record's fields into `node`.
    virtual ResultCode Serialize(IStorage* node, const void* record, const StructMetaInfo* meta) = 0;
    // Not provided by the base services' serializer (0x80000043).
    virtual ResultCode DeserializeObject(IStorage* node, SerObjectRef* target) = 0;
    // Reads the record's fields from `node`.
    virtual ResultCode Deserialize(IStorage* node, void* record, const StructMetaInfo* meta) = 0;

protected:
    ~IStorageSerializer() = default;
};

// Mode bits of IStorageSerializer2.
namespace ser_mode {
constexpr std::uint32_t keep_missing = 0x1; // a field the node does not hold keeps its value
constexpr std::uint32_t error_info = 0x4;   // a failure hands out an error-information object
} // namespace ser_mode

struct IStorageSerializer2 : IObject {
    static constexpr iid_t IID = 0x7cc64bff;

    // Not provided by the base services' serializer (0x80000043).
    virtual ResultCode Serialize(IStorage* node, const SerObjectRef* source, std::uint32_t mode,
                                 IObject** error) = 0;
    // Reads the target's fields from `node`; on failure with ser_mode::error_info set, `*error` (may
    // be null) receives an object answering ISerializationErrorInfo.
    virtual ResultCode Deserialize(IStorage* node, const SerObjectRef* target, std::uint32_t mode,
                                   IObject** error) = 0;

protected:
    ~IStorageSerializer2() = default;
};

} // namespace oru
