// The values-free storage adapter of tl_service (factory class 0x51efb850, interface
// oru::IValuesFreeStorageAdapterFactory) and the adapter it makes.
//
// Decision: the adapter is the read-only view through which a record is read from a document. The
// base services' XML storage already holds a record's scalar fields as values (attributes), so the
// adapter passes every reading operation through unchanged, wraps every node it opens in an adapter
// of its own, and refuses every change (create, remove, set value, flush) with 0x80000045 "Access
// denied", so that a deserialization can never alter the document it reads.
#pragma once

#include "orv_tools/values_free_storage_adapter.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/storage.h"

namespace tl_service {

class ValuesFreeStorageAdapter : public oru::IStorage {
public:
    using interfaces = oru::interface_list<oru::IStorage>;

    explicit ValuesFreeStorageAdapter(oru::IStorage* storage);

    oru::ResultCode CreateNode(const char* name, oru::IStorage** node) override;
    oru::ResultCode RemoveNode(const char* name) override;
    oru::ResultCode OpenNodeByIndex(std::uint32_t n, oru::IStorage** node) override;
    oru::ResultCode OpenNode(const char* name, oru::IStorage** node) override;
    oru::ResultCode GetName(char* buffer, std::uint32_t* size) override;
    oru::ResultCode CountNodes(std::uint32_t* count) override;
    oru::ResultCode GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) override;
    oru::ResultCode CountValues(std::uint32_t* count) override;
    oru::ResultCode GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) override;
    oru::ResultCode SetValue(const char* name, const oru::types::variant_t& value,
                             oru::IValueConverter* converter) override;
    oru::ResultCode GetValueByIndex(std::uint32_t n, oru::types::variant_t& value,
                                    oru::IValueConverter* converter) override;
    oru::ResultCode GetValue(const char* name, oru::types::variant_t& value,
                             oru::IValueConverter* converter) override;
    oru::ResultCode Flush() override;

    // An adapter over `storage` into `*out` (0x80000046 for null arguments).
    static oru::ResultCode Create(oru::IStorage* storage, oru::IStorage** out) noexcept;

protected:
    ~ValuesFreeStorageAdapter() = default;

private:
    // Wraps a node the wrapped storage handed out (its reference is taken over).
    static oru::ResultCode Wrap(oru::ResultCode rc, oru::objptr_t<oru::IStorage>& inner,
                                oru::IStorage** node) noexcept;

    oru::objptr_t<oru::IStorage> m_storage;
};

class ValuesFreeStorageAdapterFactory : public oru::IValuesFreeStorageAdapterFactory {
public:
    using interfaces = oru::interface_list<oru::IValuesFreeStorageAdapterFactory>;

    oru::ResultCode CreateValuesFreeStorageAdapter(oru::IStorage* storage, oru::IStorage** adapter) override;

protected:
    ~ValuesFreeStorageAdapterFactory() = default;
};

} // namespace tl_service
