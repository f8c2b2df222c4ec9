// CrlProviderImpl (class 0xb072fcf6): the current revocation container of the signature library, and
// its replacement in three steps (verify and hold pending, then install or drop).
#pragma once

#include "common_objects/core_library_object_base.h"
#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_trusted_root_provider.h"

#include <mutex>

namespace crypto::tvs::crl_provider {

// One accepted container: its bytes never change.
class CrlContainerImpl : public ITvsCrlContainer {
public:
    using interfaces = oru::interface_list<ITvsCrlContainer>;

    explicit CrlContainerImpl(RootCertificate bytes) noexcept
        : m_bytes(std::move(bytes)) {}

    oru::ResultCode GetData(const std::uint8_t** begin, const std::uint8_t** end) noexcept override;

private:
    const RootCertificate m_bytes;
};

using CrlContainerObject = oru::Object<CrlContainerImpl, oru::abi_v2_allocator>;

class CrlProviderImpl : public common_objects::TracerHolder,
                        public common_objects::CoreLibraryObjectBase,
                        public ITvsCrlProvider,
                        public IStorageUpdateDelegate {
public:
    using interfaces = oru::interface_list<ITvsCrlProvider, IStorageUpdateDelegate>;

    // Loads and verifies the stored container; a failure throws oru::CheckResultFailedException.
    CrlProviderImpl(oru::ITracer* tracer, storage::IDataStorage* storage, ITvsTrustedRootProvider* trusted,
                    ITvsTestRootProvider* test);
    ~CrlProviderImpl();

    oru::ResultCode GetCrlContainer(ITvsCrlContainer** container) noexcept override;
    oru::ResultCode VerifyUpdate(storage::IDataStorage* storage,
                                 const StorageUpdateInfo* info) noexcept override;
    oru::ResultCode HandleUpdate(storage::IDataStorage* storage,
                                 const StorageUpdateInfo* info) noexcept override;
    oru::ResultCode RollbackUpdate(storage::IDataStorage* storage,
                                   const StorageUpdateInfo* info) noexcept override;

    // The steps of loading, public for their tests.
    static oru::ResultCode LoadRawCrlContainer(oru::ITracer* tracer, storage::IDataStorage* storage,
                                               RootCertificate* bytes);
    static oru::ResultCode VerifyRawCrlContainer(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                                 ITvsTestRootProvider* test, const RootCertificate& bytes);

private:
    oru::objptr_t<ITvsCrlContainer> LoadContainer(storage::IDataStorage* storage);

    oru::objptr_t<ITvsTrustedRootProvider> m_trusted;
    oru::objptr_t<ITvsTestRootProvider> m_test;
    std::mutex m_container_lock;
    oru::objptr_t<ITvsCrlContainer> m_current;
    std::mutex m_update_lock;
    oru::objptr_t<ITvsCrlContainer> m_pending;
};

using CrlProviderObject = oru::Object<CrlProviderImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::crl_provider
