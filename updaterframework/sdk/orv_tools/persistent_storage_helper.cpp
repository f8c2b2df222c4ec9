/*
 * Loads and saves records as child nodes of a persistent storage and rolls back a save that fails
 * partway. Initialize has to succeed first; both LoadNode and SaveNode check this before they
 * touch the storage.
 */
#include "orv_tools/persistent_storage_helper.h"

#include "rtl/exceptions.h"
#include "rtl/service_locator.h"

namespace orv_tools {

namespace {

// The caller hands in its own __LINE__, because taken here it would be the same for every failure.
[[noreturn]] void Raise(std::int32_t line, oru::ResultCode rc, const char16_t* text) {
    oru::ThrowSystemException(persistent_storage_helper_source, line, rc, text);
}

} // namespace

void PersistentStorageHelper::Initialize(oru::IServiceLocator* locator) {
    oru::ResultCode rc = oru::GetInterface(locator, 0, m_storage);
    if (oru::Failed(rc))
        Raise(__LINE__, rc, u"IPersistentStorage is not available");
    // If this lookup fails, m_storage is already set; CheckInitialized still refuses work because
    // it wants both.
    rc = oru::GetInterface(locator, 0, m_serializer);
    if (oru::Failed(rc))
        Raise(__LINE__, rc, u"IStorageSerializer is not available");
}

void PersistentStorageHelper::CheckInitialized() const {
    if (!m_storage || !m_serializer)
        Raise(__LINE__, oru::codes::not_initialized, u"PersistentStorageHelper not initialized");
}

void PersistentStorageHelper::LoadNode(const char* name, void* record, const oru::StructMetaInfo* meta) {
    CheckInitialized();
    oru::objptr_t<oru::IStorage> node;
    oru::ResultCode rc = m_storage->OpenNode(name, node.put());
    // The caller gets no sign that the node was absent, so it should fill the record with defaults
    // beforehand.
    if (rc == oru::codes::not_found || rc == oru::codes::path_not_found)
        return;
    if (oru::Failed(rc))
        Raise(__LINE__, rc, u"Can't get node");
    rc = m_serializer->Deserialize(node.get(), record, meta);
    if (oru::Failed(rc))
        Raise(__LINE__, rc, u"Can not deserialize from node");
}

void PersistentStorageHelper::SaveNode(const char* name, const void* record, const oru::StructMetaInfo* meta,
                                       const void* previous) {
    CheckInitialized();
    // On a first save there is nothing to remove, so a failure here must not stop the save.
    m_storage->RemoveNode(name);
    oru::objptr_t<oru::IStorage> node;
    oru::ResultCode rc = m_storage->CreateNode(name, node.put());
    if (oru::Failed(rc)) {
        Restore(name, meta, previous);
        Raise(__LINE__, rc, u"Can not append node");
    }
    rc = m_serializer->Serialize(node.get(), record, meta);
    if (oru::Failed(rc)) {
        Restore(name, meta, previous);
        Raise(__LINE__, rc, u"Can not serialize node");
    }
    rc = m_storage->Flush();
    if (oru::Failed(rc)) {
        Restore(name, meta, previous);
        Raise(__LINE__, rc, u"Can not Flush storage");
    }
}

void PersistentStorageHelper::Restore(const char* name, const oru::StructMetaInfo* meta,
                                      const void* previous) noexcept {
    // Results are ignored because the caller is about to raise the original error. Without a
    // previous record the name simply ends up absent.
    m_storage->RemoveNode(name);
    oru::objptr_t<oru::IStorage> node;
    if (previous && !oru::Failed(m_storage->CreateNode(name, node.put())))
        m_serializer->Serialize(node.get(), previous, meta);
}

} // namespace orv_tools
