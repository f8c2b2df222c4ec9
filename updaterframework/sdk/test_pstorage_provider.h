// updater_helpers::TestPStorageProviderImpl: the persistent-storage provider (class 0x1c756244). It
// opens "%Data%/pstor.xml" once and gives every client service a storage node of its own, the root's
// child named "0x" and the client's key in lower-case hexadecimal without leading zeros ("0x0" for 0).
//
// Services never ask it directly: the intercepting view of the locator that each service is created
// with asks it with the service's key when the service asks for oru::IPersistentStorage.
//
// Made on the locator's allocator by an oru::GenericObjectFactory; the count starts at 1. The lock
// covers only the lookup-or-append of a client's node. The last release flushes the file, also when
// nothing changed.
#pragma once

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/storage.h"
#include "rtl/test_pstorage_provider.h"
#include "services/xml_storage_factory.h"
#include "system/sync/lock_traits.h"

namespace updater_helpers {

class TestPStorageProviderImpl : public oru::CompositeServiceStrategyHelper,
                                 public oru_helpers::ITestPStorageProvider {
public:
    using interfaces = oru::interface_list<oru_helpers::ITestPStorageProvider>;

    explicit TestPStorageProviderImpl(oru::IServiceLocator* locator);

    // Gets the XML storage factory (its failure is returned) and opens the file "%Data%/pstor.xml",
    // or "pstor.xml" in the current folder when the environment is missing or the expansion fails;
    // the open's result.
    oru::ResultCode Initialize() noexcept;

    // The storage of client `key`: its node is looked up and, when that fails, appended (the append's
    // code is returned then, `*out` untouched); the node is wrapped by CreatePersistentStorage.
    oru::ResultCode GetPersistentStorage(std::uint32_t key, oru::IPersistentStorage** out) override;

protected:
    ~TestPStorageProviderImpl();

private:
    oru::objptr_t<oru::IXmlStorageFactory> m_storage_factory;
    oru::objptr_t<oru::IStorage> m_root;
    oru::detail::CriticalSection m_lock;
};

// The node name of a client: "0x" and the key in lower-case hexadecimal without leading zeros.
oru::string_t ClientNodeName(std::uint32_t key);

} // namespace updater_helpers
