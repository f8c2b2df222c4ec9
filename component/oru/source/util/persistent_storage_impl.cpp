/*
 * Presents a storage node as a persistent storage service. Calls go to the wrapped node with their
 * arguments unchanged and its result code comes straight back, so buffer sizes, indexes and
 * converters follow the node's own rules. CreatePersistentStorage refuses a null node, which is
 * why the forwarding methods use m_node without a check.
 */
#include "util/persistent_storage_impl.h"

#include "rtl/exception_to_result.h"
#include "rtl/object_impl.h"

namespace updater_helpers {

PersistentStorageImpl::PersistentStorageImpl(oru::IServiceLocator* locator, oru::IStorage* node)
    : CompositeServiceStrategyHelper(locator)
    , m_node(node) {}

// The child is handed out as the node returns it, not wrapped in a PersistentStorageImpl, so later
// calls on it bypass this object. The same holds for the two open methods.
oru::ResultCode PersistentStorageImpl::CreateNode(const char* name, oru::IStorage** node) {
    return m_node->CreateNode(name, node);
}

oru::ResultCode PersistentStorageImpl::RemoveNode(const char* name) {
    return m_node->RemoveNode(name);
}

oru::ResultCode PersistentStorageImpl::OpenNodeByIndex(std::uint32_t n, oru::IStorage** node) {
    return m_node->OpenNodeByIndex(n, node);
}

oru::ResultCode PersistentStorageImpl::OpenNode(const char* name, oru::IStorage** node) {
    return m_node->OpenNode(name, node);
}

oru::ResultCode PersistentStorageImpl::GetName(char* buffer, std::uint32_t* size) {
    return m_node->GetName(buffer, size);
}

oru::ResultCode PersistentStorageImpl::CountNodes(std::uint32_t* count) {
    return m_node->CountNodes(count);
}

oru::ResultCode PersistentStorageImpl::GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) {
    return m_node->GetNodeName(n, buffer, size);
}

oru::ResultCode PersistentStorageImpl::CountValues(std::uint32_t* count) {
    return m_node->CountValues(count);
}

oru::ResultCode PersistentStorageImpl::GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) {
    return m_node->GetValueName(n, buffer, size);
}

oru::ResultCode PersistentStorageImpl::SetValue(const char* name, const oru::types::variant_t& value,
                                                oru::IValueConverter* converter) {
    return m_node->SetValue(name, value, converter);
}

oru::ResultCode PersistentStorageImpl::GetValueByIndex(std::uint32_t n, oru::types::variant_t& value,
                                                       oru::IValueConverter* converter) {
    return m_node->GetValueByIndex(n, value, converter);
}

oru::ResultCode PersistentStorageImpl::GetValue(const char* name, oru::types::variant_t& value,
                                                oru::IValueConverter* converter) {
    return m_node->GetValue(name, value, converter);
}

// Values are not buffered in this object, so flushing the node is all that is needed.
oru::ResultCode PersistentStorageImpl::Flush() {
    return m_node->Flush();
}

oru::ResultCode CreatePersistentStorage(oru::IServiceLocator* locator, oru::IStorage* node,
                                        oru::IPersistentStorage** out) noexcept {
    // The locator is not checked here and is handed on as it came.
    if (!node || !out)
        return oru::codes::invalid_argument;
    try {
        using Storage = oru::Object<PersistentStorageImpl, oru::abi_v2_allocator>;
        // If allocation or construction throws, the handler below turns the exception into a
        // result code, since none may leave a noexcept function. The caller's pointer is then left
        // unwritten.
        Storage* storage = Storage::New(locator, locator, node);
        *out = storage;
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace updater_helpers
