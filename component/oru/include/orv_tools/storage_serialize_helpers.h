// Reading a record from a storage through the base services' storage serializer.
#pragma once

#include "orv_tools/storage_serializer.h"
#include "rtl/string.h"

namespace oru {
struct IServiceLocator;
} // namespace oru

namespace orv_tools {

// The source path that the serialization helpers' exceptions carry.
constexpr const char* storage_serialize_helpers_source = "orv_tools/storage_serialize_helpers";

// The mode the helpers pass to oru::IStorageSerializer2::Deserialize.
constexpr std::uint32_t deserialize_mode = oru::ser_mode::keep_missing | oru::ser_mode::error_info;

// Fills `target` from `storage`. Raises oru::SystemException "Failed to get
// oru::IStorageSerializer2" (line 72), or at line 77 with the serializer's result and the message
// "Deserialize" followed, when the serializer tells where it stopped, by ", Object name: " and the
// record name, ", Field name: " and the field name and, inside a vector, ", Index: " and the index.
void Deserialize(oru::IServiceLocator* locator, oru::IStorage* storage, const oru::SerObjectRef& target);

// The message of a failed deserialization from its error information (null: none): "Deserialize" and
// as much of the detail as could be built.
oru::wstring_t DeserializeErrorMessage(oru::IObject* error_info) noexcept;

} // namespace orv_tools
