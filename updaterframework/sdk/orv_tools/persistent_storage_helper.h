// orv_tools::PersistentStorageHelper: the node load and save steps that the bridge's persisted records
// share (machine identifier, last configuration update, agreements). A record lives in a child node
// of its service's persistent storage, written by the storage serializer through the record's meta
// information.
//
// Every failure raises oru::SystemException (oru::ThrowSystemException) with the source unit
// "orv_tools/persistent_storage_helper", the failing code and its text.
#pragma once

#include "orv_tools/storage_serializer.h"
#include "rtl/objptr.h"
#include "rtl/persistent_storage.h"

namespace oru {
struct IServiceLocator;
} // namespace oru

namespace orv_tools {

constexpr const char* persistent_storage_helper_source = "orv_tools/persistent_storage_helper";

class PersistentStorageHelper {
public:
    // Takes the service's oru::IPersistentStorage ("IPersistentStorage is not available") and the
    // oru::IStorageSerializer ("IStorageSerializer is not available") from the locator.
    void Initialize(oru::IServiceLocator* locator);

    // Reads the child node `name` into the record. A node that does not exist (0x8000004c, 0x80010103)
    // leaves the record as it is; another failure raises "Can't get node"; a failed read "Can not
    // deserialize from node". Without both interfaces: "PersistentStorageHelper not initialized"
    // (0x8000006b).
    void LoadNode(const char* name, void* record, const oru::StructMetaInfo* meta);

    // Replaces the child node `name` by the record and flushes: removes the node (result ignored),
    // appends it ("Can not append node"), writes the record ("Can not serialize node"), flushes ("Can
    // not Flush storage"). Without both interfaces: "PersistentStorageHelper not initialized".
    //
    // When a step after the removal fails, the storage is put back before the raise: the new node is
    // removed again and, when `previous` is given, a node holding `previous` is appended in its place
    // (without a flush). So the storage never keeps a record that was not saved: a later load in the
    // same run, or a later flush of the storage, sees what was there before.
    void SaveNode(const char* name, const void* record, const oru::StructMetaInfo* meta,
                  const void* previous = nullptr);

private:
    void CheckInitialized() const;
    void Restore(const char* name, const oru::StructMetaInfo* meta, const void* previous) noexcept;

    oru::objptr_t<oru::IPersistentStorage> m_storage;
    oru::objptr_t<oru::IStorageSerializer> m_serializer;
};

} // namespace orv_tools
