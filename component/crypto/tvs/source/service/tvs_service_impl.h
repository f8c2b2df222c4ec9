// TvsServiceImpl (class 0x314b9bd4): signature verifiers for a trust class. The revocation checker
// factory is cached per container object of the CRL provider and rebuilt when that object changes.
#pragma once

#include "common_objects/core_library_object_base.h"
#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_revocation_checker_factory.h"
#include "tvs/itvs_service.h"

#include <mutex>

namespace crypto::tvs::service {

// The first base: the providers and the locator, looked up before the tracer as creation requires.
class TvsServiceLookups {
protected:
    explicit TvsServiceLookups(oru::IServiceLocator* locator);

    oru::objptr_t<ITvsTestRootProvider> m_test;
    oru::objptr_t<ITvsTrustedRootProvider> m_trusted;
};

class TvsServiceImpl : public TvsServiceLookups,
                       public common_objects::TracerHolder,
                       public common_objects::CoreLibraryObjectBase,
                       public ITvsService {
public:
    using interfaces = oru::interface_list<ITvsService>;

    // Throws oru::GetInterfaceException without a trusted-root provider or a tracer.
    explicit TvsServiceImpl(oru::IServiceLocator* locator);
    ~TvsServiceImpl();

    oru::ResultCode CreateVerifier(std::uint32_t class_id, std::uint32_t options,
                                   ITvsSignatureVerifier** verifier) noexcept override;

private:
    oru::ResultCode GetRevocationChecker(const RootCertificates& required, const RootCertificates& optional,
                                         std::uint32_t options, TvsRevocationChecker** checker);
    oru::ResultCode GetRevocationCheckerFactory(std::uint32_t options,
                                                ITvsRevocationCheckerFactory** factory);

    oru::objptr_t<oru::IServiceLocator> m_locator;
    std::mutex m_cache_lock;
    oru::objptr_t<ITvsCrlContainer> m_cached_container;
    oru::objptr_t<ITvsRevocationCheckerFactory> m_cached_factory;
};

using TvsServiceObject = oru::Object<TvsServiceImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::service
