// The storage serializer of tl_service (class 0x79131e29, interfaces oru::IStorageSerializer and
// oru::IStorageSerializer2): records to storage nodes and back through their meta information. The
// mapping is described in orv_tools/storage_serializer.h.
#pragma once

#include "orv_tools/storage_serializer.h"
#include "rtl/object_impl.h"

#include <string>

namespace tl_service {

class StorageSerializer : public oru::IStorageSerializer, public oru::IStorageSerializer2 {
public:
    using interfaces = oru::interface_list<oru::IStorageSerializer, oru::IStorageSerializer2>;

    oru::ResultCode SerializeObject(oru::IStorage* node, const oru::SerObjectRef* source) override;
    oru::ResultCode Serialize(oru::IStorage* node, const void* record,
                              const oru::StructMetaInfo* meta) override;
    oru::ResultCode DeserializeObject(oru::IStorage* node, oru::SerObjectRef* target) override;
    oru::ResultCode Deserialize(oru::IStorage* node, void* record, const oru::StructMetaInfo* meta) override;

    oru::ResultCode Serialize(oru::IStorage* node, const oru::SerObjectRef* source, std::uint32_t mode,
                              oru::IObject** error) override;
    oru::ResultCode Deserialize(oru::IStorage* node, const oru::SerObjectRef* target, std::uint32_t mode,
                                oru::IObject** error) override;

protected:
    ~StorageSerializer() = default;
};

// Where a deserialization stopped, as an object answering oru::ISerializationErrorInfo.
class SerializationErrorInfo : public oru::ISerializationErrorInfo {
public:
    using interfaces = oru::interface_list<oru::ISerializationErrorInfo>;

    SerializationErrorInfo(std::string object_name, std::string field_name, std::int32_t index);
    oru::ResultCode GetErrorInfo(oru::SerializationErrorRecord* record) override;

protected:
    ~SerializationErrorInfo() = default;

private:
    std::string m_object_name;
    std::string m_field_name;
    std::int32_t m_index;
};

} // namespace tl_service
