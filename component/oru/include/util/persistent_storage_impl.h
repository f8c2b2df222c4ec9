// updater_helpers::PersistentStorageImpl: the persistent storage of one service over the storage node
// that the persistent-storage provider keeps for it.
//
// A process-heap object that keeps the locator's allocator, tracer and the locator, and one counted
// reference to the node. It answers 0 and oru::IPersistentStorage (0x0eecd30a) and oru::IStorage
// (0xfcbede64) with itself; each of its thirteen storage operations calls the node's operation of the
// same place with the same arguments and returns the node's answer unchanged. Its last release
// releases the node.
#pragma once

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/persistent_storage.h"

namespace updater_helpers {

class PersistentStorageImpl : public oru::CompositeServiceStrategyHelper, public oru::IPersistentStorage {
public:
    using interfaces = oru::interface_list<oru::IPersistentStorage, oru::IStorage>;

    // Takes the locator's allocator, tracer and the locator (throws oru::GetInterfaceException) and a
    // reference to `node`.
    PersistentStorageImpl(oru::IServiceLocator* locator, oru::IStorage* node);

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

protected:
    ~PersistentStorageImpl() = default;

private:
    oru::objptr_t<oru::IStorage> m_node;
};

// A new PersistentStorageImpl over `node` (a reference added), handed out as oru::IPersistentStorage
// with one reference: 0, 0x80000046 for a null node or out pointer, or the code of the failed
// creation (its exception turned into a code).
oru::ResultCode CreatePersistentStorage(oru::IServiceLocator* locator, oru::IStorage* node,
                                        oru::IPersistentStorage** out) noexcept;

} // namespace updater_helpers
