/*
 * Puts a read-only face on another storage. Reading calls go straight to m_storage and hand back
 * its result code unchanged, while calls that would alter the tree end here with access_denied.
 * OpenNode and OpenNodeByIndex fetch the inner node first and pass it with its result code to
 * Wrap, which puts an adapter around it through Create, so the restriction follows a caller down
 * the tree. The factory at the end reaches the same Create.
 */
#include "values_free_storage_adapter.h"

#include "base_service_factories.h"
#include "class_factory.h"

#include "rtl/object_impl.h"

namespace tl_service {

ValuesFreeStorageAdapter::ValuesFreeStorageAdapter(oru::IStorage* storage)
    : m_storage(storage) {}

oru::ResultCode ValuesFreeStorageAdapter::Create(oru::IStorage* storage, oru::IStorage** out) noexcept {
    if (!storage || !out)
        return oru::codes::invalid_argument;
    // `*out` is assigned after New has returned, so an exception leaves it untouched and reaches
    // the caller as a code.
    try {
        *out = oru::Object<ValuesFreeStorageAdapter>::New(nullptr, storage);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::no_error;
}

oru::ResultCode ValuesFreeStorageAdapter::Wrap(oru::ResultCode rc, oru::objptr_t<oru::IStorage>& inner,
                                               oru::IStorage** node) noexcept {
    if (oru::Failed(rc))
        return rc;
    // Success without a node is reported as unexpected here; passed on, the null would make Create
    // answer invalid_argument and seem to blame the caller.
    if (!inner)
        return oru::codes::unexpected;
    return Create(inner.get(), node);
}

// The arguments are not looked at, so even a null name gives access_denied, and `*node` is left as
// it was.
oru::ResultCode ValuesFreeStorageAdapter::CreateNode(const char*, oru::IStorage**) {
    return oru::codes::access_denied;
}

oru::ResultCode ValuesFreeStorageAdapter::RemoveNode(const char*) {
    return oru::codes::access_denied;
}

oru::ResultCode ValuesFreeStorageAdapter::OpenNodeByIndex(std::uint32_t n, oru::IStorage** node) {
    if (!node)
        return oru::codes::invalid_argument;
    oru::objptr_t<oru::IStorage> inner;
    // Wrap takes `inner` by reference, so it sees the pointer this call fills, whatever order the
    // arguments are evaluated in. By value, it could be copied while still null.
    return Wrap(m_storage->OpenNodeByIndex(n, inner.put()), inner, node);
}

oru::ResultCode ValuesFreeStorageAdapter::OpenNode(const char* name, oru::IStorage** node) {
    if (!node)
        return oru::codes::invalid_argument;
    oru::objptr_t<oru::IStorage> inner;
    return Wrap(m_storage->OpenNode(name, inner.put()), inner, node);
}

oru::ResultCode ValuesFreeStorageAdapter::GetName(char* buffer, std::uint32_t* size) {
    return m_storage->GetName(buffer, size);
}

oru::ResultCode ValuesFreeStorageAdapter::CountNodes(std::uint32_t* count) {
    return m_storage->CountNodes(count);
}

oru::ResultCode ValuesFreeStorageAdapter::GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) {
    return m_storage->GetNodeName(n, buffer, size);
}

oru::ResultCode ValuesFreeStorageAdapter::CountValues(std::uint32_t* count) {
    return m_storage->CountValues(count);
}

oru::ResultCode ValuesFreeStorageAdapter::GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) {
    return m_storage->GetValueName(n, buffer, size);
}

oru::ResultCode ValuesFreeStorageAdapter::SetValue(const char*, const oru::types::variant_t&,
                                                   oru::IValueConverter*) {
    return oru::codes::access_denied;
}

oru::ResultCode ValuesFreeStorageAdapter::GetValueByIndex(std::uint32_t n, oru::types::variant_t& value,
                                                          oru::IValueConverter* converter) {
    return m_storage->GetValueByIndex(n, value, converter);
}

oru::ResultCode ValuesFreeStorageAdapter::GetValue(const char* name, oru::types::variant_t& value,
                                                   oru::IValueConverter* converter) {
    return m_storage->GetValue(name, value, converter);
}

oru::ResultCode ValuesFreeStorageAdapter::Flush() {
    return oru::codes::access_denied;
}

oru::ResultCode ValuesFreeStorageAdapterFactory::CreateValuesFreeStorageAdapter(oru::IStorage* storage,
                                                                                oru::IStorage** adapter) {
    // No try block is needed here, because Create turns exceptions into codes.
    return ValuesFreeStorageAdapter::Create(storage, adapter);
}

oru::ResultCode MakeValuesFreeAdapterFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<ValuesFreeStorageAdapterFactory>(locator, out);
}

} // namespace tl_service
